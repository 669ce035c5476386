#pragma once
// A status bar whose panels show texts; panels are numbered from 1.

#include <string>

namespace controls {

class StatusBar {
  public:
    virtual ~StatusBar() = default;
    virtual void SetPanelText(int panel, const std::wstring& text) = 0;
    virtual std::wstring PanelText(int panel) const = 0;
};

}  // namespace controls

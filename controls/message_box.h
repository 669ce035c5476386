#pragma once
// Modal message boxes with a single OK button.

#include <string>

namespace controls {

enum class MessageIcon { None, Information, Exclamation, Stop };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box and returns when the user has closed it.
    virtual void Show(const std::wstring& text, const std::wstring& title, MessageIcon icon) = 0;
};

}  // namespace controls

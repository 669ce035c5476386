#pragma once
// Message boxes shown by the platform, modal to their owner window.

#include <windows.h>

#include "controls/message_box.h"

namespace controls {

class PlatformMessageBoxes : public MessageBoxes {
  public:
    explicit PlatformMessageBoxes(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }
    void Show(const std::wstring& text, const std::wstring& title, MessageIcon icon) override;

  private:
    HWND owner_;
};

}  // namespace controls

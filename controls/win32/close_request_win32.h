#pragma once
// Closes a top-level window the way its close box does, so its WM_CLOSE handling still runs.

#include <windows.h>

#include "controls/close_request.h"

namespace controls {

class WindowCloseRequest : public CloseRequest {
  public:
    explicit WindowCloseRequest(HWND window = nullptr) : window_(window) {}
    void SetWindow(HWND window) { window_ = window; }
    void Close() override { PostMessageW(window_, WM_CLOSE, 0, 0); }

  private:
    HWND window_;
};

}  // namespace controls

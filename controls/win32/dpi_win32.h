#pragma once
// Sizes and fonts for a window that follows the DPI of the monitor it is on. The functions that
// know a monitor's own DPI came with later Windows versions; where they are missing, the
// system's DPI stands for every monitor.

#include <windows.h>

namespace controls {

// The DPI `window` is shown at.
int WindowDpi(HWND window);

// The outer size of a window of these styles whose client area is width x height pixels at `dpi`.
SIZE OuterSizeForDpi(DWORD style, DWORD exStyle, int width, int height, int dpi);

// The system's message font (the one dialogs use), sized for `dpi`. The caller owns it.
HFONT CreateMessageFontForDpi(int dpi);

}  // namespace controls

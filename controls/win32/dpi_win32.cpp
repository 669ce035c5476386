/*
 * Finds the DPI of a window and sizes outer frames and the message font for a given DPI. Each
 * public function looks up its per-DPI call in user32 on first use and remembers the answer, null
 * included. Where the call is absent or fails, the work falls back to system-wide calls, with
 * SystemDpi as the measure.
 */
#include "controls/win32/dpi_win32.h"

namespace controls {

namespace {

constexpr int kStandardDpi = 96;

// Looked up at run time because an import missing from user32 would keep the program from starting
// on older Windows.
template <typename Function>
Function User32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kStandardDpi;
}

}  // namespace

int WindowDpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = User32Function<DpiForWindow>("GetDpiForWindow");
    if (dpiForWindow && window) {
        if (const UINT dpi = dpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

SIZE OuterSizeForDpi(DWORD style, DWORD exStyle, int width, int height, int dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    RECT box{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&box, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
        // A failed call may have changed the box, so it starts again from the client size.
        box = {0, 0, width, height};
        AdjustWindowRectEx(&box, style, FALSE, exStyle);
    }
    // The adjusted box can have a negative left and top, so the size is the difference: -8 to 408
    // is 416 wide.
    return {box.right - box.left, box.bottom - box.top};
}

HFONT CreateMessageFontForDpi(int dpi) {
    using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto parametersForDpi =
        User32Function<ParametersForDpi>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (parametersForDpi && parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                             static_cast<UINT>(dpi))) {
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }
    // Older systems give the metrics at the system's DPI only.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    // The height came at the system's DPI: -12 at 96 becomes -18 for 144.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, SystemDpi());
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace controls

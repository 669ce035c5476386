#pragma once
// A program's main window made from its design: a fixed dialog frame, every control of the design
// created and placed in twips at the window's DPI (and placed again when the DPI changes), the
// status and progress bars along the bottom, and the messages a shell handles handed to it by
// name. The builder's and the capture program's shells are such windows.

#include <windows.h>

#include <commctrl.h>

#include "controls/win32/designed_layout.h"
#include "controls/win32/gdi_object.h"

namespace controls {

class DesignedWindow {
  public:
    DesignedWindow(HINSTANCE instance, const DesignedLayout& layout)
        : instance_(instance), layout_(layout) {}
    virtual ~DesignedWindow();
    DesignedWindow(const DesignedWindow&) = delete;
    DesignedWindow& operator=(const DesignedWindow&) = delete;

    // Pumps messages until the window is gone; the exit code.
    int Run();

  protected:
    // Creates the window, hidden, with every control of the design, placed for its DPI; false
    // when Windows refused.
    bool CreateDesigned(const wchar_t* windowClass);
    void CenterOnScreen();
    // Enter typed in the edit `id` goes to OnEnterKey instead of the dialog's default button.
    void CatchEnterKey(int id);

    HWND Window() const { return window_; }
    HWND Child(int id) const { return GetDlgItem(window_, id); }
    HINSTANCE Instance() const { return instance_; }
    int Dpi() const { return dpi_; }
    int Pixels(int32_t twips) const { return MulDiv(twips, dpi_, 1440); }

    // Not pure: while the base destroys the window, messages still come and find these.
    virtual void OnCommand(int, int) {}
    virtual void OnNotify(const NMHDR&) {}
    virtual void OnEnterKey(int) {}
    // After every placement of the controls, at start and at each change of DPI.
    virtual void ControlsPlaced() {}
    // The colour of a label's text.
    virtual COLORREF LabelColour(HWND) const { return GetSysColor(COLOR_BTNTEXT); }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EnterKeyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR window);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    HWND CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                     DWORD exStyle = 0);
    void ApplyDpi(int dpi, const RECT* suggested);
    void PlaceControls();

    HINSTANCE instance_;
    DesignedLayout layout_;
    HWND window_ = nullptr;
    GdiObject<HFONT> font_;
    HICON pictureIcon_ = nullptr;  // the Picture's, sized for the current DPI
    GdiObject<HBRUSH> labelBrush_;
    int dpi_ = 96;
};

}  // namespace controls

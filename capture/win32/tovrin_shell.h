#pragma once
// The Windows side of the capture program's frmMain: creates the designed window and its
// controls, creates the preview window, and hands every click, text change, Enter key and row
// click to the handler of the same name.

#include <windows.h>

#include <memory>

#include "capture/frm_main.h"
#include "capture/win32/picture_box.h"
#include "capture/win32/shot_shell.h"
#include "controls/win32/file_dialog_win32.h"
#include "controls/win32/gdi_object.h"
#include "controls/win32/list_controls_win32.h"
#include "controls/win32/message_box_win32.h"
#include "controls/win32/program_services_win32.h"
#include "controls/win32/settings_store_win32.h"

namespace capture::win32 {

class TovrinShell {
  public:
    explicit TovrinShell(HINSTANCE instance) : instance_(instance), shot_(instance) {}
    ~TovrinShell();
    TovrinShell(const TovrinShell&) = delete;
    TovrinShell& operator=(const TovrinShell&) = delete;

    // Creates both windows and runs the main window's load; false when Windows refused.
    bool Open(int showCommand);
    // Pumps messages until the main window is gone; the exit code.
    int Run();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EnterKeyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR shell);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);
    void OnNotify(const NMHDR& header);
    void CreateControls();
    HWND CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                     DWORD exStyle = 0);
    // Sizes the window and places every control for `dpi`: at start and whenever the window
    // moves to a monitor of another DPI (then `suggested` is where Windows wants it).
    void ApplyDpi(int dpi, const RECT* suggested);
    void PlaceControls();
    void CenterOnScreen();
    int Pixels(int32_t twips) const { return MulDiv(twips, dpi_, 1440); }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    controls::GdiObject<HFONT> font_;
    controls::GdiObject<HFONT> tipFont_;
    HICON icon_ = nullptr;
    HICON pictureIcon_ = nullptr;  // imgTop's, sized for the current DPI
    HBRUSH labelBrush_ = nullptr;
    int dpi_ = 96;
    int rowSelectedByUser_ = 0;  // the row whose selection the user just changed, till its click

    controls::EditBoxWindow txtDir_, txtInput_, txtShotStart_, txtShotEnd_, txtInterval_;
    controls::ListViewWindow lvwFiles_;
    controls::WindowEnable cmdBrowseInput_, cmdStart_;
    controls::StatusBarWindow stbMain_;
    controls::ProgressBarWindow pbrMain_;
    PictureBoxWindow picDispose_;
    controls::MessagePump pump_;
    controls::PlatformMessageBoxes messages_;
    controls::PlatformFileDialogs dialogs_;
    controls::PlatformFolderPicker folders_;
    controls::RegistrySettingsStore settings_;
    controls::PlatformProgramServices program_;
    ShotShell shot_;
    std::unique_ptr<frmMain> form_;
};

}  // namespace capture::win32

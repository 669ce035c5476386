#pragma once
// The Windows window of the splitter: creates the designed controls, draws the title band, the
// logo, the frames and the separator lines, keeps the layout at the monitor's DPI, and hands
// every click to the portable window's handlers.

#include <windows.h>

#include <array>
#include <memory>

#include "controls/win32/close_request_win32.h"
#include "controls/win32/file_dialog_win32.h"
#include "controls/win32/gdi_object.h"
#include "controls/win32/message_box_win32.h"
#include "controls/win32/text_box_win32.h"
#include "splitter/splitter_window.h"

namespace splitter {

class SplitterShell {
  public:
    explicit SplitterShell(HINSTANCE instance);
    ~SplitterShell();
    SplitterShell(const SplitterShell&) = delete;
    SplitterShell& operator=(const SplitterShell&) = delete;

    // Opens the window centred on the screen; false when the platform refused.
    bool Open(int showCommand);
    // Runs until the window has closed; returns the program's exit code.
    int Run();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    void ApplyDpi(int dpi, const RECT* suggested);
    int Px(int twips) const;
    RECT PxRect(int x, int y, int width, int height) const;
    void Paint(HDC dc) const;
    void PaintFrame(HDC dc, int frameId) const;
    void OnClick(int id);
    HBRUSH LabelColours(HDC dc, HWND label) const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    int dpi_ = 96;

    controls::EditControlTextBox txtFileName_, txtFileLength_, txtTemplateName_, txtOutputFile_;
    controls::PlatformFileDialogs dialogs_;
    controls::PlatformMessageBoxes messages_;
    controls::WindowCloseRequest closer_;
    std::unique_ptr<Splitter> form_;

    controls::GdiObject<HBRUSH> backBrush_, titleBrush_;
    controls::GdiObject<HFONT> font_, boldFont_, titleFont_;
    HICON bigIcon_ = nullptr, smallIcon_ = nullptr;
};

}  // namespace splitter

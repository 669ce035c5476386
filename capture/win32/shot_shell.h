#pragma once
// The Windows side of frmShot: a sizable tool window without a close button that hosts the Flash
// control, the slider and the Start/End toolbar, hands their events to frmShot's handlers, and
// gives the handlers its place and size in its own twips.

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>

#include "capture/frm_shot.h"
#include "controls/form_window.h"
#include "controls/picture.h"
#include "controls/win32/flash_control_win32.h"
#include "controls/win32/slider_win32.h"

namespace capture::win32 {

class ShotShell : public controls::FormWindow, public controls::CapturableForm {
  public:
    explicit ShotShell(HINSTANCE instance) : instance_(instance) {}
    ~ShotShell() override;
    ShotShell(const ShotShell&) = delete;
    ShotShell& operator=(const ShotShell&) = delete;

    // Creates the window, hidden, with its controls and handlers; frmShot's load shows it.
    bool Create(controls::ListView& lvwFiles, std::function<void(int row)> rowClick);
    HWND Handle() const { return window_; }
    frmShot& Form() { return *form_; }
    controls::FlashControlWindow& swfShot() { return swfShot_; }
    controls::SliderWindow& sldShot() { return sldShot_; }

    int32_t Left() const override;
    int32_t Top() const override;
    int32_t Width() const override;
    int32_t Height() const override;
    void Move(int32_t left, int32_t top, int32_t width, int32_t height) override;
    int32_t ScaleWidth() const override;
    int32_t ScaleHeight() const override;
    int32_t ScreenWidth() const override;
    int32_t ScreenHeight() const override;
    void Show() override;
    void MakeTopmost() override;

    std::unique_ptr<controls::Picture> CaptureFormPicture() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateToolbar();
    void FillToolbarImages();
    void PlaceToolbar();
    int32_t Twips(int pixels) const { return MulDiv(pixels, 1440, dpi_); }
    int Pixels(int32_t twips) const { return MulDiv(twips, dpi_, 1440); }
    RECT Outer() const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND toolbar_ = nullptr;
    HIMAGELIST images_ = nullptr;
    int dpi_ = 96;
    controls::FlashControlWindow swfShot_;
    controls::SliderWindow sldShot_;
    std::unique_ptr<frmShot> form_;
};

}  // namespace capture::win32

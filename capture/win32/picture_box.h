#pragma once
// picDispose: a hidden picture box whose drawing is kept in a bitmap of its own size, so a captured
// picture can be drawn into it, cropped by its size, and saved as a file.

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "controls/picture.h"
#include "controls/win32/gdi_object.h"

namespace capture::win32 {

class PictureBoxWindow : public controls::PictureBox {
  public:
    PictureBoxWindow() = default;
    ~PictureBoxWindow() override;
    PictureBoxWindow(const PictureBoxWindow&) = delete;
    PictureBoxWindow& operator=(const PictureBoxWindow&) = delete;

    void Attach(HWND box) { box_ = box; }
    void SetDpi(int dpi) { dpi_ = dpi; }

    void Move(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void PaintPicture(const controls::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
    varnex::Result SavePicture(const std::wstring& path) override;

  private:
    int Pixels(int32_t twips) const { return MulDiv(twips, dpi_, 1440); }

    HWND box_ = nullptr;
    int dpi_ = 96;
    HDC memory_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    controls::GdiObject<HBITMAP> image_;
    void* bits_ = nullptr;  // the image's pixels: rows top to bottom, blue, green, red, unused
    int width_ = 0;
    int height_ = 0;
};

}  // namespace capture::win32

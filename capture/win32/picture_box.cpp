/*
 * Keeps a 32-bit bitmap selected into a memory DC and uses it as the picture box's drawing
 * surface. Move sizes or blanks it, PaintPicture copies a captured bitmap into it, and SavePicture
 * reads its pixels through bits_ and writes the file. Move has to make a bitmap first: without one
 * PaintPicture draws nothing and SavePicture returns a failure.
 */
#include "capture/win32/picture_box.h"

#include "capture/win32/window_picture.h"
#include "controls/picture_file.h"
#include "movie/image.h"

namespace capture::win32 {

PictureBoxWindow::~PictureBoxWindow() {
    // The DC gets its first bitmap back before it is deleted, so that image_, destroyed after this
    // body, is no longer selected anywhere.
    if (memory_) {
        SelectObject(memory_, previous_);
        DeleteDC(memory_);
    }
}

void PictureBoxWindow::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
    const int newWidth = std::max(0, Pixels(width));
    const int newHeight = std::max(0, Pixels(height));
    if (box_) MoveWindow(box_, Pixels(left), Pixels(top), newWidth, newHeight, FALSE);
    // The same size again (every frame of a run): the drawing is only made blank.
    if (image_.Get() && newWidth == width_ && newHeight == height_) {
        PatBlt(memory_, 0, 0, width_, height_, WHITENESS);
        return;
    }
    width_ = newWidth;
    height_ = newHeight;
    if (!memory_) {
        memory_ = CreateCompatibleDC(nullptr);
        previous_ = GetCurrentObject(memory_, OBJ_BITMAP);
    }
    // GDI won't delete a bitmap that is selected into a DC, so the old one is taken out before
    // Reset.
    SelectObject(memory_, previous_);
    image_.Reset();
    bits_ = nullptr;
    if (width_ == 0 || height_ == 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // A negative height stores the top row first, the order SavePicture copies in.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    image_.Reset(CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!image_.Get()) {
        bits_ = nullptr;
        return;
    }
    SelectObject(memory_, image_.Get());
    PatBlt(memory_, 0, 0, width_, height_, WHITENESS);
}

void PictureBoxWindow::PaintPicture(const controls::Picture& picture, int32_t x, int32_t y,
                                    int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                                    int32_t sh) {
    if (!image_.Get()) return;
    const HBITMAP bitmap = static_cast<const OlePicture&>(picture).Bitmap();
    if (!bitmap) return;
    HDC source = CreateCompatibleDC(memory_);
    HGDIOBJ previous = SelectObject(source, bitmap);
    if (w == sw && h == sh) {
        BitBlt(memory_, Pixels(x), Pixels(y), Pixels(w), Pixels(h), source, Pixels(sx), Pixels(sy),
               SRCCOPY);
    } else {
        SetStretchBltMode(memory_, HALFTONE);
        StretchBlt(memory_, Pixels(x), Pixels(y), Pixels(w), Pixels(h), source, Pixels(sx),
                   Pixels(sy), Pixels(sw), Pixels(sh), SRCCOPY);
    }
    SelectObject(source, previous);
    DeleteDC(source);
}

varnex::Result PictureBoxWindow::SavePicture(const std::wstring& path) {
    if (!bits_) return varnex::Result::Failure(L"the picture box holds no picture");
    // GDI may still hold batched drawing calls; they must finish before the pixels are read
    // directly.
    GdiFlush();
    movie::Image image(width_, height_);
    const auto* from = static_cast<const uint8_t*>(bits_);
    // Swaps blue and red and makes each pixel opaque: bytes 10, 20, 30, 0 become 30, 20, 10, 255.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = from[i + 2];
        image.rgba[i + 1] = from[i + 1];
        image.rgba[i + 2] = from[i];
        image.rgba[i + 3] = 0xFF;
    }
    return controls::SaveNewPicture(path, image);
}

}  // namespace capture::win32

#pragma once
// The preview window's frame and the picture side of a capture, in memory: a window whose
// placement the handlers move about on a fake screen, a copy of its client area made from the
// headless Flash control, and a picture box that crops and saves it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/form_window.h"
#include "controls/headless_flash_control.h"
#include "controls/picture.h"
#include "controls/picture_file.h"
#include "movie/image.h"

namespace fakes {

inline int Pixels(int32_t twips) {
    return twips / controls::kTwipsPerPixelAt96Dpi;
}

// A sizable tool window: the client area is the outer size less a border and a small caption.
class FakeFormWindow : public controls::FormWindow {
  public:
    static constexpr int32_t kBorder = 120;   // left + right, and bottom + caption, in twips
    static constexpr int32_t kCaption = 300;

    int32_t Left() const override { return left; }
    int32_t Top() const override { return top; }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    void Move(int32_t l, int32_t t, int32_t w, int32_t h) override {
        left = l;
        top = t;
        width = w;
        height = h;
        ++moves;
    }
    int32_t ScaleWidth() const override { return std::max(0, width - kBorder); }
    int32_t ScaleHeight() const override { return std::max(0, height - kBorder - kCaption); }
    int32_t ScreenWidth() const override { return screenWidth; }
    int32_t ScreenHeight() const override { return screenHeight; }
    void Show() override { shown = true; }
    void MakeTopmost() override { topmost = true; }

    int32_t left = 600, top = 900, width = 4065 + kBorder, height = 3285 + kBorder + kCaption;
    int32_t screenWidth = 1024 * 15, screenHeight = 768 * 15;
    bool shown = false;
    bool topmost = false;
    int moves = 0;
};

struct MemoryPicture : controls::Picture {
    movie::Image image;
};

// The preview's client area as the screen shows it: the control's frame at its place, the strip
// below it in the window's face colour.
class FakePreviewCapture : public controls::CapturableForm {
  public:
    static constexpr uint8_t kFace = 0xF0;

    FakePreviewCapture(const controls::FormWindow& form, const controls::HeadlessFlashControl& swf)
        : form_(form), swf_(swf) {}

    std::unique_ptr<controls::Picture> CaptureFormPicture() override {
        ++captures;
        auto picture = std::make_unique<MemoryPicture>();
        picture->image = movie::Image(Pixels(form_.ScaleWidth()), Pixels(form_.ScaleHeight()));
        std::fill(picture->image.rgba.begin(), picture->image.rgba.end(), kFace);
        const movie::Image frame = swf_.Picture();
        const int left = Pixels(swf_.Left());
        const int top = Pixels(swf_.Top());
        for (int y = 0; y < frame.height && top + y < picture->image.height; ++y) {
            for (int x = 0; x < frame.width && left + x < picture->image.width; ++x) {
                std::copy_n(frame.Pixel(x, y), 4, picture->image.Pixel(left + x, top + y));
            }
        }
        return picture;
    }
    int captures = 0;

  private:
    const controls::FormWindow& form_;
    const controls::HeadlessFlashControl& swf_;
};

class FakePictureBox : public controls::PictureBox {
  public:
    void Move(int32_t, int32_t, int32_t w, int32_t h) override {
        image = movie::Image(Pixels(w), Pixels(h));
    }
    void PaintPicture(const controls::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t sx, int32_t sy, int32_t, int32_t) override {
        const auto& source = static_cast<const MemoryPicture&>(picture).image;
        for (int row = 0; row < Pixels(h); ++row) {
            for (int column = 0; column < Pixels(w); ++column) {
                const int fromX = Pixels(sx) + column, fromY = Pixels(sy) + row;
                const int toX = Pixels(x) + column, toY = Pixels(y) + row;
                if (fromX >= source.width || fromY >= source.height || toX >= image.width ||
                    toY >= image.height) {
                    continue;
                }
                std::copy_n(source.Pixel(fromX, fromY), 4, image.Pixel(toX, toY));
            }
        }
    }
    varnex::Result SavePicture(const std::wstring& path) override {
        if (failSaves) return varnex::Result::Failure(L"the disk is full");
        return controls::SaveNewPicture(path, image);
    }

    movie::Image image;
    bool failSaves = false;
};

}  // namespace fakes

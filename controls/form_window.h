#pragma once
// A top-level window as its handlers see it: its outer place and size and its client size, in
// the window's twips, and the size of the screen it is on.

#include <cstdint>

namespace controls {

class FormWindow {
  public:
    virtual ~FormWindow() = default;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void Move(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    // The client area.
    virtual int32_t ScaleWidth() const = 0;
    virtual int32_t ScaleHeight() const = 0;
    virtual int32_t ScreenWidth() const = 0;
    virtual int32_t ScreenHeight() const = 0;
    virtual void Show() = 0;
    // Above every window that is not topmost itself, where it stays.
    virtual void MakeTopmost() = 0;
};

}  // namespace controls

#pragma once
// Pictures of what a window shows, and a picture box that keeps a drawing of its own and saves it
// as a bitmap file. Sizes and places are in twips.

#include <cstdint>
#include <memory>
#include <string>

#include "common/result.h"

namespace controls {

// What a capture returns; only the platform that made it can draw it.
class Picture {
  public:
    virtual ~Picture() = default;
};

// A window whose client area can be copied as it shows on the screen.
class CapturableForm {
  public:
    virtual ~CapturableForm() = default;
    // The whole client area, repainted first so it shows its current content.
    virtual std::unique_ptr<Picture> CaptureFormPicture() = 0;
};

class PictureBox {
  public:
    virtual ~PictureBox() = default;
    // Places and sizes the box; its drawing takes the new size, blank.
    virtual void Move(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    // Draws the part of `picture` at sx, sy of sw x sh into the box's drawing at x, y, w x h.
    virtual void PaintPicture(const Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t sx, int32_t sy, int32_t sw, int32_t sh) = 0;
    // Saves the drawing as a 24-bit Windows bitmap file at `path`, which must not exist yet.
    virtual varnex::Result SavePicture(const std::wstring& path) = 0;
};

}  // namespace controls

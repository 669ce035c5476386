#pragma once
// What a window shows on the screen, copied into an OLE picture that owns its bitmap (and, on a
// 256-colour palette display, a copy of the system palette). The picture is released with its
// owner, which frees the bitmap and the palette with it.

#include <windows.h>

#include <ole2.h>
#include <olectl.h>

#include <memory>

#include "controls/picture.h"

namespace capture::win32 {

class OlePicture : public controls::Picture {
  public:
    explicit OlePicture(IPictureDisp* picture) : picture_(picture) {}
    ~OlePicture() override;
    OlePicture(const OlePicture&) = delete;
    OlePicture& operator=(const OlePicture&) = delete;

    // The bitmap the picture holds; the picture keeps owning it.
    HBITMAP Bitmap() const;

  private:
    IPictureDisp* picture_;
};

// Wraps `bitmap` and `palette` (may be null) into a picture that owns both. Nothing when OLE
// refuses; both are then freed here.
std::unique_ptr<OlePicture> CreateBitmapPicture(HBITMAP bitmap, HPALETTE palette);

// The rectangle of `window`'s client area at left, top of width x height pixels, as the screen
// shows it, the child windows inside it included.
std::unique_ptr<OlePicture> CaptureWindowPicture(HWND window, int left, int top, int width,
                                                 int height);

// The whole client area of `form`, repainted first so it shows its current content.
std::unique_ptr<OlePicture> CaptureFormPicture(HWND form);

}  // namespace capture::win32

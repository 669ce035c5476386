#pragma once
// The capture program's camera: the preview window. Its slider moves the movie to a frame, and a
// frame's picture is the preview's client area copied from the screen, cropped to the Flash
// control in the hidden picture box and saved from there.

#include "capture/frame_camera.h"
#include "capture/frm_shot.h"
#include "controls/flash_control.h"
#include "controls/picture.h"
#include "controls/slider.h"

namespace capture {

class PreviewCamera : public FrameCamera {
  public:
    PreviewCamera(frmShot& shot, controls::FlashControl& swfShot, controls::Slider& sldShot,
                  controls::CapturableForm& frmShot, controls::PictureBox& picDispose)
        : shot_(shot), swfShot_(swfShot), sldShot_(sldShot), frmShot_(frmShot),
          picDispose_(picDispose) {}

    bool LoadMovie(const std::wstring& path) override;
    void ShowRange(int16_t first, int16_t last) override;
    bool ShowFrame(int16_t frame) override;
    varnex::Result SaveFrame(const std::wstring& path) override;
    void SetSilent(bool silent) override { swfShot_.SetSoundOn(!silent); }

  private:
    frmShot& shot_;
    controls::FlashControl& swfShot_;
    controls::Slider& sldShot_;
    controls::CapturableForm& frmShot_;
    controls::PictureBox& picDispose_;
};

}  // namespace capture

#pragma once
// The camera of the command-line tool: the Flash control in memory at a chosen size, its picture
// saved straight to the file. Frames are numbered as the control counts them, as in the window.

#include <memory>

#include "capture/frame_camera.h"
#include "controls/headless_flash_control.h"
#include "controls/picture_file.h"
#include "movie/image.h"
#include "movie/model.h"

namespace capture {

class HeadlessCamera : public FrameCamera {
  public:
    // `swf` is placed and set up by the caller; `movie` is what loading its path gives.
    HeadlessCamera(controls::HeadlessFlashControl& swf, std::shared_ptr<const movie::Movie> movie,
                   controls::PictureFormat format)
        : swf_(swf), movie_(std::move(movie)), format_(format) {}

    bool LoadMovie(const std::wstring& path) override;
    void ShowRange(int16_t, int16_t) override {}
    bool ShowFrame(int16_t frame) override;
    varnex::Result SaveFrame(const std::wstring& path) override;
    std::wstring Extension() const override;

  private:
    controls::HeadlessFlashControl& swf_;
    std::shared_ptr<const movie::Movie> movie_;
    controls::PictureFormat format_;
    movie::Image frame_;  // kept from frame to frame: a capture draws hundreds at the same size
};

}  // namespace capture

/*
 * Drives an in-memory Flash control for frame capture: LoadMovie comes first, ShowFrame then picks
 * a frame, and SaveFrame draws whichever frame is current into one reused image and writes it out.
 */
#include "capture/headless_camera.h"

namespace capture {

bool HeadlessCamera::LoadMovie(const std::wstring& path) {
    swf_.ShowMovie(path, movie_);
    swf_.Stop();
    return swf_.TotalFrames() > 0;
}

bool HeadlessCamera::ShowFrame(int16_t frame) {
    // Frames count from 0, so a movie of 10 frames accepts 0 to 9.
    if (frame < 0 || frame >= swf_.TotalFrames()) return false;
    swf_.GotoFrame(frame);
    return swf_.FrameNum() == frame;
}

varnex::Result HeadlessCamera::SaveFrame(const std::wstring& path) {
    const int width = swf_.Width() / controls::kTwipsPerPixelAt96Dpi;
    const int height = swf_.Height() / controls::kTwipsPerPixelAt96Dpi;
    if (frame_.width != width || frame_.height != height) frame_ = movie::Image(width, height);
    swf_.Draw(frame_);
    return controls::SaveNewPicture(path, frame_, format_);
}

std::wstring HeadlessCamera::Extension() const {
    return format_ == controls::PictureFormat::Png ? L"png" : L"bmp";
}

}  // namespace capture

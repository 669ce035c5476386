#include "capture/preview_camera.h"

namespace capture {

bool PreviewCamera::LoadMovie(const std::wstring& path) {
    swfShot_.SetMovie(path);
    swfShot_.Stop();
    return swfShot_.TotalFrames() > 0;
}

void PreviewCamera::ShowRange(int16_t first, int16_t last) {
    sldShot_.SetSelStart(first);
    sldShot_.SetSelLength(int32_t{last} - first);
}

// The slider's change handling moves the movie. A frame the movie lacks would leave the frame
// before it on show, and its picture saved under the wrong number.
bool PreviewCamera::ShowFrame(int16_t frame) {
    if (frame < 0 || frame >= swfShot_.TotalFrames()) return false;
    sldShot_.SetValue(frame);
    return swfShot_.FrameNum() == frame;
}

varnex::Result PreviewCamera::SaveFrame(const std::wstring& path) {
    // What lies past the screen's edge is not on the screen to be copied: a preview just dragged
    // there is pulled back first, as its timer would do a moment later.
    shot_.tmrPosition_Timer();
    // The control sits at 0,0 of the client area, so its size crops the copy to the movie.
    picDispose_.Move(0, 0, swfShot_.Width(), swfShot_.Height());
    const int32_t width = swfShot_.Width();
    const int32_t height = swfShot_.Height();
    {
        const std::unique_ptr<controls::Picture> picture = frmShot_.CaptureFormPicture();
        if (!picture) return varnex::Result::Failure(L"the preview could not be copied");
        picDispose_.PaintPicture(*picture, 0, 0, width, height, 0, 0, width, height);
    }
    return picDispose_.SavePicture(path);
}

}  // namespace capture

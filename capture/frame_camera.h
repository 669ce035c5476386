#pragma once
// What a capture run needs of the thing that shows a movie's frames and takes their pictures: the
// preview window for tovrin, the control in memory for the command-line tool.

#include <cstdint>
#include <string>

#include "common/result.h"

namespace capture {

class FrameCamera {
  public:
    virtual ~FrameCamera() = default;
    // Loads the movie standing still; false when it did not load (missing, not a movie, damaged).
    virtual bool LoadMovie(const std::wstring& path) = 0;
    // Shows the range about to be captured, where there is anything to show it on.
    virtual void ShowRange(int16_t first, int16_t last) = 0;
    // Moves the movie to `frame`; false when the movie has no such frame.
    virtual bool ShowFrame(int16_t frame) = 0;
    // Saves the picture of the frame shown as the new file `path`.
    virtual varnex::Result SaveFrame(const std::wstring& path) = 0;
    // The file name extension of the pictures, without its dot.
    virtual std::wstring Extension() const { return L"bmp"; }
    // A run steps frames for their pictures and plays nothing: silent from its start to its
    // end. A camera without sound has nothing to silence.
    virtual void SetSilent(bool) {}
};

}  // namespace capture

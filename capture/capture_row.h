#pragma once
// One row of a capture run: a fresh folder named after the movie, the movie loaded, and one picture
// file per chosen frame. The window's run and the command-line tool both capture through it.

#include <cstdint>
#include <functional>
#include <string>

#include "capture/frame_camera.h"

namespace capture {

struct RowRequest {
    std::wstring outputFolder;  // ends with a separator
    std::wstring moviePath;
    int16_t first = 0;
    int16_t last = 0;
    int16_t interval = 0;
};

struct RowOutcome {
    std::wstring folder;  // the folder made for the row; empty when none was
    int written = 0;      // picture files written
    bool complete = false;  // every chosen frame was written
    std::wstring problem;   // the first thing that went wrong, for a person
};

// `beforeEachFrame` runs once before every frame (the window lets waiting events through there).
RowOutcome CaptureRow(FrameCamera& camera, const RowRequest& request,
                      const std::function<void()>& beforeEachFrame = {});

}  // namespace capture

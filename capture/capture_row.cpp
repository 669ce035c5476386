/*
 * Captures one row in a fixed order: check the name, make the folders, load the movie, then step
 * through the frames. A failure before the frame loop ends the row, while a failed frame is noted
 * and the loop goes on to the next one.
 */
#include "capture/capture_row.h"

#include <optional>

#include "capture/capture_names.h"
#include "capture/frame_steps.h"
#include "common/file.h"
#include "common/file_system.h"

namespace capture {

namespace {

// A run killed midway left at most the temporary file of the picture it was writing, in a folder
// that later runs of the movie pass over for a new one; they remove it there.
void RemoveLeftTemporaries(const std::wstring& outputFolder, const std::wstring& base) {
    std::wstring candidate = outputFolder + base;
    // Follows the same naming order as FreeFolder and stops at the first unused name, so the two
    // must change together.
    for (int k = 2; k <= 32767 && varnex::Exists(candidate); ++k) {
        if (varnex::IsFolder(candidate)) varnex::RemoveLeftTemporaries(candidate);
        candidate = outputFolder + base + L"(" + std::to_wstring(k) + L")";
    }
}

// Clears complete on each call but keeps the first problem, so a later failed frame does not hide
// the original cause.
RowOutcome Failed(RowOutcome outcome, std::wstring problem) {
    outcome.complete = false;
    if (outcome.problem.empty()) outcome.problem = std::move(problem);
    return outcome;
}

}  // namespace

RowOutcome CaptureRow(FrameCamera& camera, const RowRequest& request,
                      const std::function<void()>& beforeEachFrame) {
    RowOutcome outcome;
    const std::wstring base = BaseName(request.moviePath);
    if (varnex::Result named = CheckFolderName(base); !named) {
        return Failed(std::move(outcome), named.reason);
    }
    if (!varnex::IsFolder(request.outputFolder)) {
        if (varnex::Result made = varnex::CreateFolders(request.outputFolder); !made) {
            return Failed(std::move(outcome), made.reason);
        }
    }
    RemoveLeftTemporaries(request.outputFolder, base);
    const std::optional<std::wstring> folder = FreeFolder(request.outputFolder, base);
    if (!folder) return Failed(std::move(outcome), L"every folder name for " + base + L" is taken");
    if (varnex::Result made = varnex::CreateFolder(*folder); !made) {
        return Failed(std::move(outcome), made.reason);
    }
    // Set only once the folder exists, so a movie that then fails to load still reports the folder
    // made for it.
    outcome.folder = *folder;

    if (!camera.LoadMovie(request.moviePath)) {
        return Failed(std::move(outcome), request.moviePath + L" is not a movie that loads");
    }
    camera.ShowRange(request.first, request.last);

    // True until a frame fails. A range without frames, such as first 5, last 3, interval 0, is
    // therefore complete with nothing written.
    outcome.complete = true;
    for (const int16_t frame : CapturedFrames(request.first, request.last, request.interval)) {
        // Events let through here may change the list, but the request holds its own copies of the
        // row's values.
        if (beforeEachFrame) beforeEachFrame();
        const std::wstring file = FrameFileName(*folder, base, frame, camera.Extension());
        if (!camera.ShowFrame(frame)) {
            outcome = Failed(std::move(outcome),
                             L"the movie has no frame " + std::to_wstring(frame));
            continue;
        }
        if (varnex::Result saved = camera.SaveFrame(file); !saved) {
            outcome = Failed(std::move(outcome), saved.reason);
            continue;
        }
        ++outcome.written;
    }
    return outcome;
}

}  // namespace capture

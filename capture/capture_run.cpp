#include "capture/capture_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "capture/capture_item.h"
#include "capture/capture_row.h"

namespace capture {

namespace {

// Row positions and the picture count are 16-bit in this run.
constexpr int kMaxRows = 32767;
constexpr int kMaxSnapshots = 32767;

RowRequest ReadRow(const CaptureRunControls& c, int row) {
    return {c.txtDir.Text(), c.lvwFiles.SubItem(row, kMoviePathColumn),
            FrameNumber(c.lvwFiles.SubItem(row, kFirstFrameColumn)),
            FrameNumber(c.lvwFiles.SubItem(row, kLastFrameColumn)),
            FrameNumber(c.lvwFiles.SubItem(row, kIntervalColumn))};
}

}  // namespace

std::wstring FinishedText(int snapshots) {
    return L"恭喜恭喜！截取完成！总共有 " + std::to_wstring(snapshots) + L"幅快照被截取！";
}

void RunCapture(const CaptureRunControls& c) {
    c.cmdStart.SetEnabled(false);
    c.txtInput.SetEnabled(false);
    c.cmdBrowseInput.SetEnabled(false);
    c.camera.SetSilent(true);

    const int rows = std::min(c.lvwFiles.Count(), kMaxRows);
    if (rows > 0) c.pbrMain.SetMax(rows);
    int snapshots = 0;

    for (int i = 1; i <= rows; ++i) {
        c.pbrMain.SetValue(i);
        // Rows removed while an earlier row was captured leave positions that hold nothing.
        if (i > c.lvwFiles.Count() || !c.lvwFiles.Checked(i)) continue;
        c.lvwFiles.SetText(i, kStatusCapturing);
        c.lvwFiles.Select(i);
        const RowOutcome outcome = CaptureRow(c.camera, ReadRow(c, i), [&c] { c.pump.DoEvents(); });
        snapshots = std::min(kMaxSnapshots, snapshots + outcome.written);
        if (i <= c.lvwFiles.Count()) {
            // The run reports no failure by a message: the row's status gives its cause.
            c.lvwFiles.SetText(
                i, outcome.complete ? std::wstring(kStatusDone) : FailedText(outcome.problem));
        }
    }

    c.camera.SetSilent(false);
    if (snapshots != 0) {
        c.messages.Show(FinishedText(snapshots), kFinishedTitle,
                        controls::MessageIcon::Information);
    }
    c.cmdStart.SetEnabled(true);
    c.txtInput.SetEnabled(true);
    c.cmdBrowseInput.SetEnabled(true);
    c.stbMain.SetPanelText(1, ItemCountText(rows));
    c.pbrMain.SetValue(0);
}

}  // namespace capture

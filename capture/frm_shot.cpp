/*
 * Runs the preview window: the slider moves the movie, toolbar keys write the slider's position
 * into the selected row, and a timer keeps the window on the screen. The list is shared with the
 * main window, and rowClick tells the other side that a row has changed.
 */
#include "capture/frm_shot.h"

#include "capture/capture_item.h"
#include "common/number_text.h"

namespace capture {

void frmShot::Form_Load() {
    controls::FormWindow& form = c_.form;
    form.Show();
    form.Move(form.ScreenWidth() - form.Width(), form.Top(), form.Width(), form.Height());
    form.MakeTopmost();
}

void frmShot::Form_Resize() {
    controls::FormWindow& form = c_.form;
    // Move may cause another resize, which ends once the size reaches the minimum. Height is
    // checked separately and reads the width as already corrected.
    if (form.Width() < kMinimumSize) {
        form.Move(form.Left(), form.Top(), kMinimumSize, form.Height());
    }
    if (form.Height() < kMinimumSize) {
        form.Move(form.Left(), form.Top(), form.Width(), kMinimumSize);
    }
    // The slider takes a strip along the bottom and the movie gets the height above it, so both
    // must use kStripHeight.
    c_.sldShot.Move(kSliderLeft, form.ScaleHeight() - kStripHeight,
                    form.ScaleWidth() - kSliderLeft, kStripHeight);
    c_.swfShot.Move(0, 0, form.ScaleWidth(), form.ScaleHeight() - kStripHeight);
}

void frmShot::sldShot_Change() {
    c_.swfShot.GotoFrame(c_.sldShot.Value());
    // Stopped after the jump so that the movie rests on the chosen frame.
    c_.swfShot.Stop();
}

void frmShot::swfShot_OnReadyStateChange(int32_t) {
    c_.sldShot.SetMax(c_.swfShot.TotalFrames());
    const int row = c_.lvwFiles.Selected();
    if (row < 1) return;
    c_.lvwFiles.SetSubItem(row, kFrameCountColumn, std::to_wstring(c_.sldShot.Max()));
}

void frmShot::tbrShot_ButtonClick(const std::wstring& key) {
    // With no selected row there is nothing to take the frame.
    const int row = c_.lvwFiles.Selected();
    if (row < 1) return;
    const int32_t value = c_.sldShot.Value();
    const std::wstring text = std::to_wstring(value);
    if (key == kStartKey) {
        c_.lvwFiles.SetSubItem(row, kFirstFrameColumn, text);
        // Keeps first from passing last: start set at 30 in a row of 10 to 20 makes it 30 to 30.
        if (varnex::LenientNumber(c_.lvwFiles.SubItem(row, kLastFrameColumn)) < value) {
            c_.lvwFiles.SetSubItem(row, kLastFrameColumn, text);
        }
    } else if (key == kEndKey) {
        c_.lvwFiles.SetSubItem(row, kLastFrameColumn, text);
        // The mirror case: end set at 5 in a row of 10 to 20 makes it 5 to 5.
        if (varnex::LenientNumber(c_.lvwFiles.SubItem(row, kFirstFrameColumn)) > value) {
            c_.lvwFiles.SetSubItem(row, kFirstFrameColumn, text);
        }
    } else {
        return;
    }
    // Called after both columns are settled, so the receiver reads a consistent range; the
    // callback may be unset.
    if (c_.rowClick) c_.rowClick(row);
}

void frmShot::tmrPosition_Timer() {
    controls::FormWindow& form = c_.form;
    int32_t left = form.Left();
    int32_t top = form.Top();
    if (left + form.Width() > form.ScreenWidth()) left = form.ScreenWidth() - form.Width();
    if (top + form.Height() > form.ScreenHeight()) top = form.ScreenHeight() - form.Height();
    // The zero limits come last, so a window larger than the screen keeps its top left corner
    // visible: height 1200 on a screen of 1000 gives -200, raised to 0.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (left != form.Left() || top != form.Top()) form.Move(left, top, form.Width(), form.Height());
}

}  // namespace capture

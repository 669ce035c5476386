/*
 * Checks the preview form: how it lays out and limits its window, and how its slider and its Start
 * and End buttons act on the movie and the selected row. Each test begins with a loaded main form
 * and the 48-frame sample in row 1, already selected. A button press writes the slider's frame
 * into the row and then clicks that row again, so the change comes back through the main form to
 * the boxes and the slider.
 */
#include <gtest/gtest.h>

#include "capture_session.h"

namespace {

using fakes::FakeFormWindow;

class FrmShotTest : public capture_tests::CaptureSession {
  protected:
    // The form must be loaded before the file is added. Adding it selects the row and sets the
    // slider's maximum to 48, which the frame values below rely on.
    void SetUp() override {
        form.Form_Load();
        AddThroughDialog(Movie());
    }
};

TEST_F(FrmShotTest, TheMovieAreaIsTheClientAreaLessTheBottomStrip) {
    // Move sets the outer size, so border and caption are added to leave a client area of exactly
    // 6000 by 4000. The bottom 330 go to the slider, which starts 760 from the left.
    shotWindow.Move(0, 0, 6000 + FakeFormWindow::kBorder,
                    4000 + FakeFormWindow::kBorder + FakeFormWindow::kCaption);
    shot.Form_Resize();
    EXPECT_EQ(swfShot.Left(), 0);
    EXPECT_EQ(swfShot.Top(), 0);
    EXPECT_EQ(swfShot.Width(), 6000);
    EXPECT_EQ(swfShot.Height(), 4000 - 330);
    EXPECT_EQ(sldShot.Left(), 760);
    EXPECT_EQ(sldShot.Top(), 4000 - 330);
    EXPECT_EQ(sldShot.Width(), 6000 - 760);
    EXPECT_EQ(sldShot.Height(), 330);
}

TEST_F(FrmShotTest, NeverNarrowerOrFlatterThan2500Twips) {
    // Each side is limited by itself: the width of 900 is raised to 2500 while the height of 3000
    // stays.
    shotWindow.Move(100, 100, 900, 3000);
    shot.Form_Resize();
    EXPECT_EQ(shotWindow.Width(), 2500);
    EXPECT_EQ(shotWindow.Height(), 3000);
    shotWindow.Move(100, 100, 4000, 10);
    shot.Form_Resize();
    EXPECT_EQ(shotWindow.Width(), 4000);
    EXPECT_EQ(shotWindow.Height(), 2500);
    EXPECT_EQ(swfShot.Height(), 2500 - FakeFormWindow::kBorder - FakeFormWindow::kCaption - 330);
}

TEST_F(FrmShotTest, TheTimerPullsTheWindowBackOntoTheScreen) {
    struct Case {
        int32_t left, top, width, height;
        int32_t expectedLeft, expectedTop;
    };
    const int32_t w = shotWindow.ScreenWidth(), h = shotWindow.ScreenHeight();
    // The top left corner wins when both edges can't fit. For a window 500 wider than the screen,
    // aligning the right edge would give a left of -500, so the result has to be 0.
    const Case cases[] = {
        {w - 1000, 500, 3000, 3000, w - 3000, 500},       // past the right edge
        {100, h - 100, 3000, 3000, 100, h - 3000},        // past the bottom
        {-700, -50, 3000, 3000, 0, 0},                    // past the top and left
        {100, 100, w + 500, h + 500, 0, 0},               // larger than the screen
        {1000, 1000, 3000, 3000, 1000, 1000},             // inside: stays
    };
    for (const auto& c : cases) {
        shotWindow.Move(c.left, c.top, c.width, c.height);
        shot.tmrPosition_Timer();
        EXPECT_EQ(shotWindow.Left(), c.expectedLeft) << c.left << "," << c.top;
        EXPECT_EQ(shotWindow.Top(), c.expectedTop) << c.left << "," << c.top;
        EXPECT_EQ(shotWindow.Width(), c.width);
    }
}

TEST_F(FrmShotTest, StartAndEndTakeTheSlidersFrameIntoTheSelectedRow) {
    struct Case {
        std::wstring key;
        std::wstring first, last;
        int32_t value;
        std::wstring expectedFirst, expectedLast;
    };
    // First and last never end up reversed after a button press. With 1 to 3 and the slider at 9,
    // Start makes the first frame 9 and raises the last from 3 to 9; End at 4 with 10 to 20 pulls
    // both down to 4.
    const Case cases[] = {
        {L"Start", L"1", L"20", 5, L"5", L"20"},
        {L"Start", L"1", L"3", 9, L"9", L"9"},    // beyond the last: both
        {L"End", L"1", L"3", 9, L"1", L"9"},
        {L"End", L"10", L"20", 4, L"4", L"4"},    // before the first: both
        {L"start", L"1", L"3", 9, L"1", L"3"},    // keys compare exactly
    };
    for (const auto& c : cases) {
        // Puts the row back to this case's frames, since the round before changed it.
        SetFrames(c.first, c.last, L"0");
        sldShot.SetValue(c.value);
        shot.tbrShot_ButtonClick(c.key);
        EXPECT_EQ(lvwFiles.SubItem(1, 3), c.expectedFirst) << c.value;
        EXPECT_EQ(lvwFiles.SubItem(1, 4), c.expectedLast) << c.value;
        // The row is clicked again: the boxes and the slider show it.
        EXPECT_EQ(txtShotStart.Text(), c.expectedFirst);
        EXPECT_EQ(txtShotEnd.Text(), c.expectedLast);
        EXPECT_EQ(sldShot.SelStart(), std::stoi(c.expectedFirst));
    }
}

TEST_F(FrmShotTest, StartAndEndWithoutASelectedRowDoNothing) {
    // Clearing the list leaves no selection but keeps the movie and the maximum of 48, so the
    // slider still accepts 7.
    form.cmdClear_Click();
    sldShot.SetValue(7);
    shot.tbrShot_ButtonClick(L"Start");
    shot.tbrShot_ButtonClick(L"End");
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_EQ(sldShot.Value(), 7);
}

TEST_F(FrmShotTest, AReadyStateWithoutARowStillSetsTheSlidersMaximum) {
    form.cmdClear_Click();
    // Loading straight into the control raises its ready state without the main form taking part,
    // and a movie that can't be loaded counts 0 frames.
    swfShot.SetMovie(Folder() + capture_tests::kSep + L"missing.swf");
    EXPECT_EQ(sldShot.Max(), 0);
    swfShot.SetMovie(Movie());
    EXPECT_EQ(sldShot.Max(), 48);
    EXPECT_EQ(lvwFiles.Count(), 0);
}

TEST_F(FrmShotTest, TheSliderMovesTheMovieWhetherDraggedOrSetFromCode) {
    sldShot.SetValue(12);
    EXPECT_EQ(swfShot.FrameNum(), 12);
    // Stands for the user's drag. It ends in the same change callback as SetValue, so the movie
    // follows either way.
    sldShot.TakeUserValue(30);
    EXPECT_EQ(swfShot.FrameNum(), 30);
    EXPECT_FALSE(swfShot.IsPlaying());
    sldShot.SetValue(49);  // beyond the maximum: refused, the movie stays
    EXPECT_EQ(sldShot.Value(), 30);
    EXPECT_EQ(swfShot.FrameNum(), 30);
}

}  // namespace

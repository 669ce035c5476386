/*
 * Drives a whole capture through the form, from adding rows to cmdStart_Click, and checks the
 * pictures, row statuses, messages and controls it leaves. CaptureSession supplies the form with
 * its fake windows and the helpers that list and read saved files. The pump is called once before
 * every frame, so a test that needs something to happen in mid-run hangs an action on a numbered
 * call with pump.At. These actions must be set before cmdStart_Click, which returns only when the
 * run is over.
 */
#include <gtest/gtest.h>

#include "capture/capture_run.h"
#include "capture_session.h"
#include "fakes/fake_audio_output.h"
#include "movie/format/swf_writer.h"

namespace {

using capture_tests::kSep;
using capture_tests::Native;

// A row's status up to the cause that a failed row gives after a colon.
std::wstring StatusWord(const std::wstring& text) {
    // A status without the colon comes back whole, as find then gives npos and substr runs to the
    // end.
    return text.substr(0, text.find(L'：'));
}

// Loads the form before each test, so every run starts from the state the form gives itself on
// loading.
class CaptureRunTest : public capture_tests::CaptureSession {
  protected:
    void SetUp() override { form.Form_Load(); }

    // The row is added first because SetFrames names no row. The interval counts the frames left
    // out between pictures, so the step is one more than the number given.
    void AddMovie(const std::wstring& path, const std::wstring& first, const std::wstring& last,
                  const std::wstring& interval) {
        AddThroughDialog(path);
        SetFrames(first, last, interval);
    }
};

TEST_F(CaptureRunTest, SavesEveryChosenFrameAsTheEngineDrawsItInTheMovieArea) {
    AddMovie(Movie(), L"1", L"10", L"2");
    form.cmdStart_Click();

    const std::wstring folder = Output() + L"intro" + kSep;
    // The listing is in byte order, which puts frame 10 ahead of frame 1: after the shared 1, the
    // digit 0 (0x30) comes before the first UTF-8 byte of 帧 (0xE5).
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"intro_第10帧.bmp", "intro_第1帧.bmp",
                                                          "intro_第4帧.bmp", "intro_第7帧.bmp"}));
    for (const int frame : {1, 4, 7, 10}) {
        const auto saved = Saved(folder + L"intro_第" + std::to_wstring(frame) + L"帧.bmp");
        ASSERT_TRUE(saved) << frame;
        // The control measures in twips, 15 to a pixel, while the saved picture counts pixels.
        EXPECT_EQ(saved->width, swfShot.Width() / 15);
        EXPECT_EQ(saved->height, swfShot.Height() / 15);
        EXPECT_TRUE(saved->rgba == EngineFrame(frame).rgba) << "frame " << frame;
    }
    EXPECT_EQ(lvwFiles.StatusHistory(1), (std::vector<std::wstring>{L"就绪", L"截取中...", L"成功"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, L"恭喜恭喜！截取完成！总共有 4幅快照被截取！");
    EXPECT_EQ(messages.shown[0].title, L"呵呵：）");
    EXPECT_EQ(messages.shown[0].icon, controls::MessageIcon::Information);
    EXPECT_EQ(pump.calls, 4);  // once before every frame
    // Left standing at the last frame captured, its range on the slider.
    EXPECT_EQ(swfShot.FrameNum(), 10);
    EXPECT_EQ(sldShot.SelStart(), 1);
    // The selection starts at 1 and reaches 10, so its length is 10 - 1 = 9.
    EXPECT_EQ(sldShot.SelLength(), 9);
}

TEST_F(CaptureRunTest, ARunStepsItsFramesSilentAndThePreviewIsHeardAgainAfter) {
    // A movie that starts a sound on each of its frames.
    movie::SwfWriter w;
    w.DefineSound(1, 3, 3, true, false, 4410, std::vector<uint8_t>(4410 * 2, 0x10));
    for (int f = 0; f < 3; ++f) w.StartSound(1).ShowFrame();
    const auto bytes = w.Finish();
    testing_support::Store(dir.Path() / "song.swf", std::string(bytes.begin(), bytes.end()));
    auto device = std::make_shared<fakes::FakeAudioDevice>();
    // The device is shared, so the test can still ask it whether sound is running after the output
    // itself has moved into the control.
    swfShot.SetAudioOutput(std::make_unique<fakes::FakeAudioOutput>(device));

    AddMovie(Folder() + kSep + L"song.swf", L"0", L"2", L"0");
    ASSERT_TRUE(device->Running());  // the preview is heard
    std::vector<bool> heardDuringRun;
    // Frames 0 to 2 give three pump calls, and the state of the device is noted at each one.
    for (int call = 1; call <= 3; ++call)
        pump.At(call, [&] { heardDuringRun.push_back(device->Running()); });
    form.cmdStart_Click();
    EXPECT_EQ(heardDuringRun, (std::vector<bool>{false, false, false}));
    // Silence must last no longer than the run; the preview gets its sound back without any
    // further action.
    EXPECT_TRUE(device->Running());
}

TEST_F(CaptureRunTest, APreviewResizedBetweenFramesSizesTheFollowingPictures) {
    AddMovie(Movie(), L"0", L"1", L"0");
    // The second call comes after frame 0 was saved and before frame 1 is drawn, so only the
    // second picture may have the new size.
    pump.At(2, [this] {
        shotWindow.Move(shotWindow.Left(), shotWindow.Top(), 6000, 5000);
        shot.Form_Resize();
    });
    form.cmdStart_Click();
    const std::wstring folder = Output() + L"intro" + kSep;
    const auto first = Saved(folder + L"intro_第0帧.bmp");
    const auto second = Saved(folder + L"intro_第1帧.bmp");
    ASSERT_TRUE(first && second);
    // 4065 twips is the width before the resize, which makes 271 pixels.
    EXPECT_EQ(first->width, (4065 - 0) / 15);
    // The movie area is what remains of the window once its border is taken off; the height also
    // loses the caption and the strip.
    EXPECT_EQ(second->width, (6000 - fakes::FakeFormWindow::kBorder) / 15);
    EXPECT_EQ(second->height, (5000 - fakes::FakeFormWindow::kBorder -
                               fakes::FakeFormWindow::kCaption - capture::kStripHeight) / 15);
    EXPECT_TRUE(second->rgba == EngineFrame(1).rgba);
}

TEST_F(CaptureRunTest, APreviewPastTheScreensEdgeIsPulledBackBeforeItsPicture) {
    AddMovie(Movie(), L"0", L"0", L"0");
    pump.At(1, [this] {
        // Leaves only 1000 twips of the window on the screen, so its right edge lies beyond the
        // screen until the run moves it back.
        shotWindow.Move(shotWindow.ScreenWidth() - 1000, shotWindow.Top(), shotWindow.Width(),
                        shotWindow.Height());
    });
    form.cmdStart_Click();
    EXPECT_EQ(shotWindow.Left() + shotWindow.Width(), shotWindow.ScreenWidth());
}

TEST_F(CaptureRunTest, EachRunTakesTheNextFreeFolder) {
    AddMovie(Movie(), L"3", L"3", L"0");
    // The same row is captured three times, which also shows that a finished row stays checked and
    // can run again.
    for (int run = 0; run < 3; ++run) form.cmdStart_Click();
    for (const std::wstring name : {L"intro", L"intro(2)", L"intro(3)"}) {
        EXPECT_EQ(FilesIn(Output() + name + kSep), (std::vector<std::string>{"intro_第3帧.bmp"}))
            << name;
    }
    EXPECT_EQ(lvwFiles.Text(1), L"成功");
}

TEST_F(CaptureRunTest, AStepOfNothingCapturesTheFirstFrameOnce) {
    // An interval of -1 makes a step of 0, which would never get past frame 9. The run has to end
    // after the first frame instead of saving it forever.
    AddMovie(Movie(), L"2", L"9", L"-1");
    form.cmdStart_Click();
    EXPECT_EQ(FilesIn(Output() + L"intro" + kSep), (std::vector<std::string>{"intro_第2帧.bmp"}));
    EXPECT_EQ(messages.shown.at(0).text, L"恭喜恭喜！截取完成！总共有 1幅快照被截取！");
}

TEST_F(CaptureRunTest, AReversedRangeMakesItsFolderAndNoPicture) {
    // No frame lies between 9 and 2, yet the row counts as a success. The closing message is left
    // out because no picture was taken.
    AddMovie(Movie(), L"9", L"2", L"0");
    form.cmdStart_Click();
    EXPECT_TRUE(FilesIn(Output() + L"intro" + kSep).empty());
    EXPECT_EQ(lvwFiles.Text(1), L"成功");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(swfShot.Movie(), Movie());
}

TEST_F(CaptureRunTest, UncheckedRowsAreLeftAloneButMoveTheProgressBar) {
    AddMovie(Movie(), L"1", L"1", L"0");
    AddMovie(Movie(), L"1", L"1", L"0");
    lvwFiles.SetChecked(1, false);
    lvwFiles.SetChecked(2, false);
    form.cmdStart_Click();
    EXPECT_TRUE(FilesIn(Output()).empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(lvwFiles.Text(1), L"就绪");
    // The bar advances for rows that are skipped too, and goes back to 0 once the run is done.
    EXPECT_EQ(pbrMain.values, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(stbMain.PanelText(1), L"共有 2 个项目");
    EXPECT_TRUE(cmdStart.Enabled() && txtInput.Enabled() && cmdBrowseInput.Enabled());
}

TEST_F(CaptureRunTest, KeepsItsButtonsOffWhileItRuns) {
    AddMovie(Movie(), L"1", L"2", L"0");
    bool offDuringRun = false;
    // The state is read from inside the run, because the controls are already on again when
    // cmdStart_Click returns.
    pump.At(1, [&] {
        offDuringRun = !cmdStart.Enabled() && !txtInput.Enabled() && !cmdBrowseInput.Enabled();
    });
    form.cmdStart_Click();
    EXPECT_TRUE(offDuringRun);
    EXPECT_TRUE(cmdStart.Enabled() && txtInput.Enabled() && cmdBrowseInput.Enabled());
}

// Every row that could not give all its pictures says so, and the message counts only the files
// that are really there.
TEST_F(CaptureRunTest, RowsThatFailSaySoAndTheMessageCountsFilesWritten) {
    testing_support::Store(dir.Path() / "junk.swf", "FWS\x06not a movie");
    AddMovie(Folder() + kSep + L"missing.swf", L"1", L"1", L"0");  // 1: not there
    AddMovie(Folder() + kSep + L"junk.swf", L"1", L"1", L"0");     // 2: not a movie
    // An interval of 1 steps by 2, giving 46, 48 and 50. The movie ends at frame 47, so one
    // picture is saved and the row still fails.
    AddMovie(Movie(), L"46", L"50", L"1");                          // 3: 46 only; 48 and 50 lack
    AddMovie(Movie(), L"5", L"5", L"0");                            // 4: fine
    form.cmdStart_Click();

    EXPECT_EQ(StatusWord(lvwFiles.Text(1)), L"失败");
    EXPECT_EQ(StatusWord(lvwFiles.Text(2)), L"失败");
    EXPECT_EQ(StatusWord(lvwFiles.Text(3)), L"失败");
    EXPECT_EQ(lvwFiles.Text(4), L"成功");
    // Rows 3 and 4 share a base name, so the failed row keeps intro with its one picture and the
    // next takes intro(2).
    EXPECT_EQ(FilesIn(Output() + L"intro" + kSep), (std::vector<std::string>{"intro_第46帧.bmp"}));
    EXPECT_EQ(FilesIn(Output() + L"intro(2)" + kSep), (std::vector<std::string>{"intro_第5帧.bmp"}));
    // One picture from row 3 and one from row 4: files from a failed row are counted as well.
    EXPECT_EQ(messages.shown.at(0).text, L"恭喜恭喜！截取完成！总共有 2幅快照被截取！");
}

TEST_F(CaptureRunTest, AFrameThatCannotBeSavedIsNotCounted) {
    AddMovie(Movie(), L"1", L"3", L"0");
    picDispose.failSaves = true;
    form.cmdStart_Click();
    // No message, as no picture was taken: the row's status gives the cause.
    EXPECT_EQ(StatusWord(lvwFiles.Text(1)), L"失败");
    // The cause follows the colon in the status, the only place where the user can learn of it
    // here.
    EXPECT_NE(lvwFiles.Text(1).find(L"the disk is full"), std::wstring::npos);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CaptureRunTest, AMovieNamedAsNoFolderCanBeGetsNoFolder) {
    // A good movie under a device name, so the name is the only thing that can make the row fail.
    std::filesystem::copy_file(dir.Path() / "intro.swf", dir.Path() / "con.swf");
    AddMovie(Folder() + kSep + L"con.swf", L"1", L"1", L"0");
    form.cmdStart_Click();
    EXPECT_EQ(StatusWord(lvwFiles.Text(1)), L"失败");
    EXPECT_TRUE(FilesIn(Output()).empty());
}

TEST_F(CaptureRunTest, AnOutputFolderThatCannotBeMadeFailsTheRow) {
    testing_support::Store(dir.Path() / "blocked", "a file, not a folder");
    AddMovie(Movie(), L"1", L"1", L"0");
    // The path leads through an ordinary file, so the folder cannot be created, and the file in
    // the way must keep its contents.
    txtDir.SetText(Folder() + kSep + L"blocked" + kSep + L"shots");
    form.cmdStart_Click();
    EXPECT_EQ(StatusWord(lvwFiles.Text(1)), L"失败");
    EXPECT_EQ(testing_support::Contents(dir.Path() / "blocked"), "a file, not a folder");
}

TEST_F(CaptureRunTest, MakesAMissingOutputFolder) {
    AddMovie(Movie(), L"1", L"1", L"0");
    // Neither new nor shots exists, so more than one level has to be made.
    txtDir.SetText(Folder() + kSep + L"new" + kSep + L"shots");
    form.cmdStart_Click();
    EXPECT_EQ(FilesIn(Folder() + kSep + L"new" + kSep + L"shots" + kSep + L"intro" + kSep),
              (std::vector<std::string>{"intro_第1帧.bmp"}));
}

// Rows cleared while a row is captured: the rows after it are passed over, and the row itself
// has no place left to show its end.
TEST_F(CaptureRunTest, RowsClearedDuringTheRunArePassedOver) {
    AddMovie(Movie(), L"1", L"3", L"0");
    AddMovie(Movie(), L"1", L"3", L"0");
    // Comes before the second of three frames: the row under way still saves all three, while the
    // second row never gets a folder.
    pump.At(2, [this] { form.cmdClear_Click(); });
    form.cmdStart_Click();
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_EQ(FilesIn(Output() + L"intro" + kSep).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(Native(Output() + L"intro(2)")));
    EXPECT_EQ(messages.shown.at(0).text, L"恭喜恭喜！截取完成！总共有 3幅快照被截取！");
    // The panel gives the 2 rows the run began with, although the list is empty by now.
    EXPECT_EQ(stbMain.PanelText(1), L"共有 2 个项目");
}

TEST_F(CaptureRunTest, RowsAddedDuringTheRunWaitForTheNext) {
    AddMovie(Movie(), L"1", L"1", L"0");
    // Added before the first frame is taken, the new row must still be left out: the run covers
    // the rows that were there at its start.
    pump.At(1, [this] { AddThroughDialog(Movie()); });
    form.cmdStart_Click();
    ASSERT_EQ(lvwFiles.Count(), 2);
    EXPECT_EQ(lvwFiles.Text(2), L"就绪");
    EXPECT_EQ(FilesIn(Output()), (std::vector<std::string>{"intro"}));
}

}  // namespace

/*
 * Drives the main form through its handlers and checks what reaches the list row, the edit boxes,
 * the slider and the preview. Most tests call Form_Load first and then add a movie through the
 * faked dialog, which selects the new row and opens the editors. In a row, sub-item 1 holds the
 * path, 2 the frame count, 3 and 4 the first and last frame, and 5 the interval. Box edits flow
 * into the selected row, and a row click flows back into the boxes, the slider and the movie.
 */
#include <gtest/gtest.h>

#include "capture_session.h"

namespace {

using capture_tests::kSep;
using capture_tests::Native;

class FrmMainTest : public capture_tests::CaptureSession {};

// The working folder of one test, put back afterwards.
class InFolder {
  public:
    // The working folder belongs to the whole process, so the old one is saved in the initializer,
    // before the body changes it.
    explicit InFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs on every way out of the scope. The object must end before the temporary folder does, or
    // the process would still be standing in a folder about to go.
    ~InFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST_F(FrmMainTest, WithoutSettingOrCommandLineStartsEmptyWithTovrinBelowTheWorkingFolder) {
    // Replaces the folder that the fixture's constructor stored, which makes the form fall back to
    // a relative path.
    settings.Set(L"Varnex Flash", L"Options", L"OutputDir", L"");
    {
        InFolder here(dir.Path());
        form.Form_Load();
        // The path is relative, so this check has to happen while the working folder is still the
        // temporary one.
        EXPECT_TRUE(std::filesystem::is_directory("Tovrin"));
    }
    EXPECT_EQ(txtDir.Text(), L"Tovrin" + kSep);
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_EQ(stbMain.PanelText(1), L"");
    EXPECT_FALSE(cmdStart.Enabled());
    EXPECT_FALSE(txtInput.Enabled() || txtShotStart.Enabled() || cmdBrowseInput.Enabled());
    EXPECT_EQ(txtInterval.Text(), L"0");
    // The preview came up at the right edge of the screen, above the others.
    EXPECT_TRUE(shotWindow.shown && shotWindow.topmost);
    EXPECT_EQ(shotWindow.Left() + shotWindow.Width(), shotWindow.ScreenWidth());
}

// No separator is put between the setting and the name: a setting ending in "shots" gives a folder
// "shotsTovrin" beside it, not one inside it.
TEST_F(FrmMainTest, TheSettingIsFollowedDirectlyByTovrin) {
    settings.Set(L"Varnex Flash", L"Options", L"OutputDir", Folder() + kSep + L"shots");
    form.Form_Load();
    EXPECT_EQ(txtDir.Text(), Folder() + kSep + L"shotsTovrin" + kSep);
    EXPECT_TRUE(std::filesystem::is_directory(Native(txtDir.Text())));
}

TEST_F(FrmMainTest, TheCommandLineIsSplitAtItsLastBlank) {
    struct Case {
        std::wstring line, path, frames;
    };
    // The part behind the last blank becomes a 16-bit frame number. 2.5 is halfway and goes to the
    // even 2, 40000 is above 32767 and gives 0, and an empty part gives 0 as well. The blank in
    // "My Movies" does no harm, because a later one exists.
    const Case cases[] = {
        {L"C:\\My Movies\\intro.swf 25", L"C:\\My Movies\\intro.swf", L"25"},
        {L"C:\\a.swf 2.5", L"C:\\a.swf", L"2"},
        {L"C:\\a.swf 40000", L"C:\\a.swf", L"0"},
        {L"C:\\a.swf ", L"C:\\a.swf", L"0"},
        {L"C:\\a.swf", L"", L"0"},  // no blank: no path, frames from the whole line
        {L"12", L"", L"12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command line " << std::string(c.line.begin(), c.line.end()));
        // The same form is loaded again in each round, so the row of the round before must go
        // first for the count to be 1.
        lvwFiles.Clear();
        program.arguments = c.line;
        form.Form_Load();
        ASSERT_EQ(lvwFiles.Count(), 1);
        EXPECT_EQ(lvwFiles.Text(1), L"就绪");
        EXPECT_TRUE(lvwFiles.Checked(1));
        EXPECT_EQ(lvwFiles.SubItem(1, 1), c.path);
        EXPECT_EQ(lvwFiles.SubItem(1, 3), c.frames);
        // The one number fills both first and last frame, so the row asks for a single picture.
        EXPECT_EQ(lvwFiles.SubItem(1, 4), c.frames);
        EXPECT_EQ(lvwFiles.SubItem(1, 5), L"0");
        EXPECT_EQ(txtInput.Text(), c.path);
        EXPECT_EQ(txtShotStart.Text(), c.frames);
        EXPECT_TRUE(cmdStart.Enabled() && txtInput.Enabled() && txtShotEnd.Enabled());
        EXPECT_EQ(stbMain.PanelText(1), L"");
        EXPECT_EQ(swfShot.Movie(), c.path);
    }
}

TEST_F(FrmMainTest, ACommandLineMovieIsShownAtItsFrameWithItsCount) {
    program.arguments = Movie() + L" 25";
    form.Form_Load();
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"48");
    EXPECT_EQ(sldShot.Max(), 48);
    // The slider refuses values above its maximum, so 25 can only arrive if the movie's 48 was set
    // as maximum beforehand.
    EXPECT_EQ(sldShot.Value(), 25);
    EXPECT_EQ(swfShot.FrameNum(), 25);
    EXPECT_FALSE(swfShot.IsPlaying());
}

TEST_F(FrmMainTest, AddsEveryChosenFileAndShowsTheLast) {
    form.Form_Load();
    const std::wstring nul(1, L'\0');
    // The form of a multiple selection: the folder, then each bare name, all divided by null
    // characters, with a second null at the end. The handler joins folder and name, so "C:\m" and
    // "a.swf" become "C:\m\a.swf".
    AddThroughDialog(L"C:\\m" + nul + L"a.swf" + nul + L"b.swf" + nul + L"a.swf" + nul + nul);
    ASSERT_EQ(lvwFiles.Count(), 3);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(lvwFiles.Checked(row));
        EXPECT_EQ(lvwFiles.Text(row), L"就绪");
        EXPECT_EQ(lvwFiles.SubItem(row, 3), L"1");
        EXPECT_EQ(lvwFiles.SubItem(row, 4), L"1");
        EXPECT_EQ(lvwFiles.SubItem(row, 5), L"0");
    }
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"C:\\m\\a.swf");
    EXPECT_EQ(lvwFiles.SubItem(2, 1), L"C:\\m\\b.swf");
    EXPECT_EQ(lvwFiles.SubItem(3, 1), L"C:\\m\\a.swf");  // listed twice: two rows
    EXPECT_EQ(lvwFiles.Selected(), 3);
    EXPECT_EQ(swfShot.Movie(), L"C:\\m\\a.swf");
    EXPECT_EQ(lvwFiles.SubItem(3, 2), L"0");  // the preview's count for it, as it did not load
    // Only the row that is shown gets a count. The first row was never the last one added, so its
    // cell stays empty.
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"");
    EXPECT_EQ(stbMain.PanelText(1), L"共有 3 个项目");
    EXPECT_TRUE(cmdStart.Enabled());
    ASSERT_EQ(dialogs.openRecords.size(), 1u);
    EXPECT_EQ(dialogs.openRecords[0].title, L"打开 EXE 文件");
    // A single choice comes back as one full path without null characters and must not be split
    // into folder and name.
    AddThroughDialog(Movie());
    EXPECT_EQ(lvwFiles.SubItem(4, 2), L"48");
    EXPECT_EQ(stbMain.PanelText(1), L"共有 4 个项目");
}

TEST_F(FrmMainTest, ACancelledAddChangesNothing) {
    form.Form_Load();
    form.cmdAddFile_Click();
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_FALSE(cmdStart.Enabled());
}

TEST_F(FrmMainTest, FrameBoxesStoreTheirRoundedNumberAndKeepTheirText) {
    form.Form_Load();
    AddThroughDialog(Movie());
    struct Case {
        std::wstring typed, stored;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 40000 doesn't fit 16
    // bits and gives 0, text without a leading number gives 0, " 7 x" is read up to the 7, and
    // &H10 is hexadecimal for 16.
    const Case cases[] = {{L"2.5", L"2"}, {L"3.5", L"4"}, {L"40000", L"0"}, {L"-3", L"-3"},
                          {L"abc", L"0"}, {L" 7 x", L"7"}, {L"&H10", L"16"}};
    for (const auto& c : cases) {
        txtShotStart.SetText(c.typed);
        txtShotEnd.SetText(c.typed);
        txtInterval.SetText(c.typed);
        EXPECT_EQ(lvwFiles.SubItem(1, 3), c.stored);
        EXPECT_EQ(lvwFiles.SubItem(1, 4), c.stored);
        EXPECT_EQ(lvwFiles.SubItem(1, 5), c.stored);
        EXPECT_EQ(txtShotStart.Text(), c.typed);
        EXPECT_EQ(sldShot.SelStart(), std::stoi(c.stored));
        // The ticks stand one capture step apart, which is the interval plus one, but never less
        // than 1: a stored 4 gives 5, while -3 would give -2 and is raised to 1.
        EXPECT_EQ(sldShot.TickFrequency(), std::max(1, std::stoi(c.stored) + 1));
    }
}

TEST_F(FrmMainTest, TheRangeOnTheSliderFollowsTheBoxes) {
    form.Form_Load();
    AddThroughDialog(Movie());
    txtShotStart.SetText(L"2.5");
    txtShotEnd.SetText(L"9");
    // The end less the start box's own number, not its rounded one: 9 - 2.5 = 6.5, to even 6.
    EXPECT_EQ(sldShot.SelLength(), 6);
    txtShotStart.SetText(L"12");
    txtShotEnd.SetText(L"3");  // stored as typed, however odd
    EXPECT_EQ(lvwFiles.SubItem(1, 3), L"12");
    EXPECT_EQ(lvwFiles.SubItem(1, 4), L"3");
    // 3 - 12 = -9: the length is passed on with its sign and isn't cut off at zero.
    EXPECT_EQ(sldShot.SelLength(), -9);
}

TEST_F(FrmMainTest, ClickingARowShowsItsSettingsAndLoadsItsMovie) {
    form.Form_Load();
    AddThroughDialog(Movie());
    SetFrames(L"4", L"20", L"3");
    // Moves the selection to a second row whose movie fails to load, so the values checked below
    // can only come from the first row's cells and a fresh load.
    AddThroughDialog(Folder() + kSep + L"missing.swf");
    EXPECT_EQ(swfShot.TotalFrames(), 0);
    form.lvwFiles_ItemClick(1);
    EXPECT_EQ(lvwFiles.Selected(), 1);
    EXPECT_EQ(txtInput.Text(), Movie());
    EXPECT_EQ(txtShotStart.Text(), L"4");
    EXPECT_EQ(txtShotEnd.Text(), L"20");
    EXPECT_EQ(txtInterval.Text(), L"3");
    EXPECT_EQ(sldShot.Value(), 4);
    EXPECT_EQ(sldShot.SelStart(), 4);
    EXPECT_EQ(sldShot.SelLength(), 16);
    // Interval 3 means every fourth frame, hence 3 + 1 = 4. The length above is 20 - 4 = 16.
    EXPECT_EQ(sldShot.TickFrequency(), 4);
    EXPECT_EQ(swfShot.FrameNum(), 4);
}

TEST_F(FrmMainTest, EnterStoresThePathIntoTheSelectedRowOnly) {
    form.Form_Load();
    txtInput.SetText(L"nowhere.swf");
    form.txtInput_KeyPress(capture::kEnterKey);  // no row yet: nothing happens
    AddThroughDialog(Movie());
    // The path box has no change callback, unlike the frame boxes, so new text stays in the box
    // alone until Enter is pressed.
    txtInput.SetText(L"other.swf");
    form.txtInput_KeyPress('a');
    EXPECT_EQ(lvwFiles.SubItem(1, 1), Movie());
    form.txtInput_KeyPress(capture::kEnterKey);
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"other.swf");
    EXPECT_EQ(swfShot.Movie(), Movie());  // not reloaded until the row is clicked
}

TEST_F(FrmMainTest, ChooseMovieStoresThePathEvenWhenCancelled) {
    form.Form_Load();
    AddThroughDialog(Movie());
    dialogs.answers.push_back(fakes::FakeFileDialogs::Confirmed(L"C:\\b.swf"));
    form.cmdBrowseInput_Click();
    EXPECT_EQ(txtInput.Text(), L"C:\\b.swf");
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"C:\\b.swf");
    txtInput.SetText(L"typed.swf");
    // No answer is queued for this second click, so the dialog is cancelled. The handler still
    // copies the box into the row, which is how the typed name gets there.
    form.cmdBrowseInput_Click();
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"typed.swf");
    EXPECT_EQ(dialogs.openRecords.back().title, L"打开要截取快照的 Flash 文件");
}

TEST_F(FrmMainTest, ClearingEmptiesTheListAndTheEditorsButKeepsTheRest) {
    form.Form_Load();
    AddThroughDialog(Movie());
    form.cmdClear_Click();
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_FALSE(cmdStart.Enabled() || txtInput.Enabled() || cmdBrowseInput.Enabled() ||
                 txtShotStart.Enabled() || txtShotEnd.Enabled() || txtInterval.Enabled());
    EXPECT_EQ(txtInput.Text(), L"");
    EXPECT_EQ(txtShotStart.Text(), L"");
    EXPECT_EQ(txtShotEnd.Text(), L"");
    // The interval box returns to 0, its starting text, while the other editors become empty.
    EXPECT_EQ(txtInterval.Text(), L"0");
    EXPECT_EQ(stbMain.PanelText(1), L"共有 1 个项目");
    EXPECT_EQ(swfShot.Movie(), Movie());
    EXPECT_EQ(txtDir.Text(), Output());
}

TEST_F(FrmMainTest, TheOutputFolderAlwaysEndsWithASeparator) {
    form.Form_Load();
    txtDir.SetText(L"");
    // The change handler corrects the box itself, so the finished text can be read right after
    // SetText. Empty text turns into a lone separator.
    EXPECT_EQ(txtDir.Text(), kSep);
    txtDir.SetText(L"D:" + kSep + L"shots");
    EXPECT_EQ(txtDir.Text(), L"D:" + kSep + L"shots" + kSep);
}

TEST_F(FrmMainTest, TheFolderButtonPutsThePickedFolderIntoTheBox) {
    form.Form_Load();
    form.cmdDir_Click();  // cancelled
    EXPECT_EQ(txtDir.Text(), Output());
    folders.answer = L"C:" + kSep + L"shots";
    form.cmdDir_Click();
    EXPECT_EQ(txtDir.Text(), L"C:" + kSep + L"shots" + kSep);
    // A drive root already ends in a separator, and a second one must not be added.
    folders.answer = L"C:" + kSep;
    form.cmdDir_Click();
    EXPECT_EQ(txtDir.Text(), L"C:" + kSep);
}

TEST_F(FrmMainTest, OpenFilesOpensTheOutputFolder) {
    form.Form_Load();
    form.cmdOpenDir_Click();
    ASSERT_EQ(program.started.size(), 1u);
    // The folder itself is handed over as the thing to start, with no parameters.
    EXPECT_EQ(program.started[0].file, Output());
    EXPECT_EQ(program.started[0].parameters, L"");
}

}  // namespace

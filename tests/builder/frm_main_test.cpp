/*
 * Drives the builder's main form through its event handlers with fake controls, dialogs and
 * program services, and checks what ends up in the boxes, the rows and the buttons. The text boxes
 * and the selected row hold separate copies of the two paths: a row click copies from row to box,
 * while Enter or a browse button copies from box to row. Changing txtDir or txtInput runs the
 * form's change rule at once, so one SetText can alter further controls. Form_Load has to run
 * before new rows can take the default output folder.
 */
#include "builder/frm_main.h"

#include "builder/file_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fake_controls.h"
#include "program_image.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;
using builder_tests::In;
using fakes::FakeFileDialogs;

// The window as the designer left it, wired like the real one: a program change of a box's
// text runs its change rule.
class FrmMainTest : public testing::Test {
  protected:
    FrmMainTest() {
        // The callbacks are attached in the body because form, the last member, exists by then. A
        // rule that writes to its own box raises the event again, so txtDir_Change has to leave a
        // text that already ends in a backslash alone.
        txtDir.onChange = [this] { form.txtDir_Change(); };
        txtInput.onChange = [this] { form.txtInput_Change(); };
        for (controls::Enableable* e : std::initializer_list<controls::Enableable*>{
                 &txtInput, &txtOutput, &cmdBrowseInput, &cmdBrowseOutput, &cmdStart}) {
            e->SetEnabled(false);
        }
    }

    // The answer must be queued before the click, because the dialog is answered during it. With
    // no answer queued the dialog counts as cancelled, which several tests use on purpose.
    void AddThroughDialog(const std::wstring& result) {
        dialogs.answers.push_back(FakeFileDialogs::Confirmed(result));
        form.cmdAddFile_Click();
    }

    // The user types into a box; the box raises its change event as it does for the program.
    static void Type(fakes::FakeEditBox& box, const std::wstring& text) { box.SetText(text); }

    fakes::FakeEditBox txtDir, txtInput, txtOutput;
    fakes::FakeListView lvwFiles;
    fakes::FakeButton cmdBrowseInput, cmdBrowseOutput, cmdStart;
    fakes::FakeCheckBox chkDel;
    fakes::FakeStatusBar stbMain;
    fakes::FakeProgressBar pbrMain;
    fakes::FakePump pump;
    fakes::FakeMessageBoxes messages;
    fakes::FakeFileDialogs dialogs;
    fakes::FakeFolderPicker folders;
    fakes::FakeProgramServices program;
    builder::frmMain form{{txtDir, txtInput, txtOutput, lvwFiles, cmdBrowseInput, cmdBrowseOutput,
                           cmdStart, chkDel, stbMain, pbrMain, pump, messages, dialogs, folders,
                           program}};
};

TEST_F(FrmMainTest, StartsEmptyWithTheSystemFolderForOutput) {
    form.Form_Load();
    EXPECT_EQ(txtDir.Text(), L"C:\\WINDOWS\\system32\\");
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_EQ(stbMain.PanelText(1), L"");
    EXPECT_FALSE(cmdStart.Enabled());
    EXPECT_FALSE(txtInput.Enabled());
}

TEST_F(FrmMainTest, AMoviePathOnTheCommandLineBecomesTheFirstRow) {
    program.arguments = L"C:\\movies\\intro.swf";
    form.Form_Load();
    ASSERT_EQ(lvwFiles.Count(), 1);
    EXPECT_EQ(lvwFiles.Text(1), L"就绪");
    EXPECT_TRUE(lvwFiles.Checked(1));
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"C:\\movies\\intro.swf");
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"C:\\WINDOWS\\system32\\intro.scr");
    EXPECT_EQ(txtInput.Text(), L"C:\\movies\\intro.swf");
    // Filling txtInput runs its change rule, which proposes C:\movies\intro.scr beside the movie.
    // The row's own target can stand here only if txtOutput is filled after txtInput.
    EXPECT_EQ(txtOutput.Text(), L"C:\\WINDOWS\\system32\\intro.scr");
    EXPECT_TRUE(txtInput.Enabled() && txtOutput.Enabled() && cmdBrowseInput.Enabled() &&
                cmdBrowseOutput.Enabled());
    EXPECT_EQ(stbMain.PanelText(1), L"共有 1 个项目");
}

TEST_F(FrmMainTest, AddsEveryChosenFileInOrderAndShowsTheTopRow) {
    form.Form_Load();
    txtDir.SetText(L"D:\\out");
    // A choice of several files comes as the folder and then the names, each ended by a zero
    // character, with one more zero at the end. The s suffix keeps those zeros, where a conversion
    // from a plain literal would stop at the first. A name starting with an octal digit could not
    // follow \0 directly, as the digit would join the escape.
    AddThroughDialog(L"C:\\m\0a.swf\0clip.SWF\0x\0\0"s);

    const auto& record = dialogs.openRecords.at(0);
    EXPECT_EQ(record.title, L"打开 Flash 文件");
    EXPECT_EQ(record.filter, L"Flash 文件(*.swf)\0*.swf\0\0"s);
    EXPECT_EQ(record.filterIndex, 1u);
    EXPECT_EQ(record.flags, 0x81204u);

    ASSERT_EQ(lvwFiles.Count(), 3);
    const std::vector<std::pair<std::wstring, std::wstring>> rows = {
        {L"C:\\m\\a.swf", L"D:\\out\\a.scr"},
        {L"C:\\m\\clip.SWF", L"D:\\out\\clip.scr"},
        {L"C:\\m\\x", L"D:\\out\\x.scr"},  // a name too short to lose three characters
    };
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(lvwFiles.SubItem(row, 1), rows[row - 1].first);
        EXPECT_EQ(lvwFiles.SubItem(row, 2), rows[row - 1].second);
        EXPECT_TRUE(lvwFiles.Checked(row));
        EXPECT_EQ(lvwFiles.Text(row), L"就绪");
    }
    EXPECT_EQ(txtInput.Text(), L"C:\\m\\a.swf");
    EXPECT_EQ(txtOutput.Text(), L"D:\\out\\a.scr");
    EXPECT_EQ(lvwFiles.Selected(), 1);
    EXPECT_EQ(stbMain.PanelText(1), L"共有 3 个项目");
    EXPECT_TRUE(cmdStart.Enabled());

    // Cancelling the next dialog adds nothing and changes nothing.
    form.cmdAddFile_Click();
    EXPECT_EQ(lvwFiles.Count(), 3);
}

TEST_F(FrmMainTest, ScreensaverNameReplacesTheLastThreeCharacters) {
    // The name is what follows the last backslash, less its last three characters, plus scr,
    // whatever those characters were: movie loses vie and becomes moscr. The names with fewer than
    // three characters are kept whole and get .scr appended: ab gives ab.scr and the empty name
    // gives .scr.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"C:\\movies\\intro.swf", L"intro.scr"},
        {L"clip.SWF", L"clip.scr"},
        {L"C:\\m\\a.abc", L"a.scr"},
        {L"C:\\m\\movie", L"moscr"},
        {L"ab", L"ab.scr"},
        {L"C:\\m\\", L".scr"},
    };
    for (const auto& [movie, name] : cases) EXPECT_EQ(builder::ScreensaverName(movie), name);
}

TEST_F(FrmMainTest, TypingAMoviePathProposesAScreensaverBesideIt) {
    struct Case {
        std::wstring typed;
        std::wstring proposal;
        bool startEnabled;
    };
    // A proposal needs the ending .swf in lower case, while the start button only asks for a text
    // that is not empty.
    const std::vector<Case> cases = {
        {L"C:\\m\\a.swf", L"C:\\m\\a.scr", true},
        {L"C:\\m\\b.SWF", L"unchanged", true},
        {L"C:\\m\\c.txt", L"unchanged", true},
        {L"", L"unchanged", false},
    };
    for (const auto& c : cases) {
        txtOutput.SetText(L"unchanged");
        // Start is first set to the opposite of the expected state, so the change rule must really
        // write it; a rule that did nothing would fail in each case.
        cmdStart.SetEnabled(!c.startEnabled);
        Type(txtInput, c.typed);
        EXPECT_EQ(txtOutput.Text(), c.proposal);
        EXPECT_EQ(cmdStart.Enabled(), c.startEnabled);
    }
}

TEST_F(FrmMainTest, OnlyEnterStoresABoxIntoTheSelectedRow) {
    form.Form_Load();
    AddThroughDialog(L"C:\\m\0a.swf\0b.swf\0\0"s);

    Type(txtOutput, L"E:\\typed.scr");
    // A key other than Enter leaves the row alone, so the typed path lives in the box only until
    // the next row click overwrites it.
    form.txtOutput_KeyPress('a');
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"C:\\WINDOWS\\system32\\a.scr");
    lvwFiles.Select(2);
    form.lvwFiles_ItemClick(2);  // the typed text is lost
    EXPECT_EQ(txtOutput.Text(), L"C:\\WINDOWS\\system32\\b.scr");

    Type(txtOutput, L"E:\\kept.scr");
    form.txtOutput_KeyPress(builder::kEnterKey);
    Type(txtInput, L"E:\\other.swf");
    form.txtInput_KeyPress(builder::kEnterKey);
    EXPECT_EQ(lvwFiles.SubItem(2, 1), L"E:\\other.swf");
    // The proposal for a typed .swf lands in the box only; the row keeps what Enter stored.
    EXPECT_EQ(txtOutput.Text(), L"E:\\other.scr");
    EXPECT_EQ(lvwFiles.SubItem(2, 2), L"E:\\kept.scr");
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"C:\\m\\a.swf");

    form.cmdClear_Click();
    Type(txtInput, L"E:\\nowhere.swf");
    form.txtInput_KeyPress(builder::kEnterKey);  // no row selected: nothing to change
    EXPECT_EQ(lvwFiles.Count(), 0);
}

TEST_F(FrmMainTest, OutputFolderAlwaysEndsWithABackslashAndServesOnlyNewRows) {
    for (const auto& [typed, shown] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"D:\\out", L"D:\\out\\"}, {L"D:\\out\\", L"D:\\out\\"}, {L"", L"\\"}}) {
        Type(txtDir, typed);
        EXPECT_EQ(txtDir.Text(), shown);
    }

    form.Form_Load();
    AddThroughDialog(L"C:\\m\\a.swf\0\0"s);
    folders.answer = L"E:\\新";
    form.cmdDir_Click();
    EXPECT_EQ(folders.prompts.at(0), L"请选择屏幕保护程序文件默认输出的文件夹:");
    EXPECT_EQ(txtDir.Text(), L"E:\\新\\");
    AddThroughDialog(L"C:\\m\\b.swf\0\0"s);
    // A row's target is computed when the row is added, so moving the folder to E: leaves row 1 as
    // it was.
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"C:\\WINDOWS\\system32\\a.scr");
    EXPECT_EQ(lvwFiles.SubItem(2, 2), L"E:\\新\\b.scr");

    folders.answer = L"F:\\";
    form.cmdDir_Click();
    EXPECT_EQ(txtDir.Text(), L"F:\\");
    folders.answer.reset();
    form.cmdDir_Click();
    EXPECT_EQ(txtDir.Text(), L"F:\\");
}

TEST_F(FrmMainTest, BrowseButtonsCommitTheBoxEvenWhenCancelled) {
    form.Form_Load();
    AddThroughDialog(L"C:\\m\\a.swf\0\0"s);

    Type(txtInput, L"C:\\typed.swf");
    form.cmdBrowseInput_Click();  // cancelled
    // The box is stored even though the dialog was cancelled, so a path typed without Enter is not
    // lost here, unlike on a row click.
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"C:\\typed.swf");
    const auto& open = dialogs.openRecords.at(1);
    EXPECT_EQ(open.title, L"打开 SWF 文件");
    EXPECT_EQ(open.filter, L"Flash 文件 (*.swf)\0*.swf\0\0"s);
    EXPECT_EQ(open.flags, 0x81004u);

    dialogs.answers.push_back(FakeFileDialogs::Confirmed(L"C:\\n\\chosen.swf"));
    form.cmdBrowseInput_Click();
    EXPECT_EQ(lvwFiles.SubItem(1, 1), L"C:\\n\\chosen.swf");
    EXPECT_EQ(txtOutput.Text(), L"C:\\n\\chosen.scr");

    dialogs.answers.push_back(FakeFileDialogs::Confirmed(L"D:\\out\\x.scr", 1, 7));
    form.cmdBrowseOutput_Click();
    const auto& save = dialogs.saveRecords.at(0);
    EXPECT_EQ(save.title, L"保存 SCR 文件");
    EXPECT_EQ(save.filter, L"屏幕保护程序文件 (*.scr)\0*.scr\0\0"s);
    EXPECT_EQ(save.defaultExt, L"scr");
    EXPECT_EQ(save.flags, 6u);
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"D:\\out\\x.scr");

    Type(txtOutput, L"D:\\out\\typed.scr");
    form.cmdBrowseOutput_Click();  // cancelled
    EXPECT_EQ(lvwFiles.SubItem(1, 2), L"D:\\out\\typed.scr");
}

TEST_F(FrmMainTest, ClearingReturnsToTheStartStateButKeepsTheStatusText) {
    form.Form_Load();
    AddThroughDialog(L"C:\\m\0a.swf\0b.swf\0\0"s);
    form.cmdClear_Click();
    EXPECT_EQ(lvwFiles.Count(), 0);
    EXPECT_EQ(txtInput.Text(), L"");
    EXPECT_EQ(txtOutput.Text(), L"");
    EXPECT_FALSE(cmdStart.Enabled() || txtInput.Enabled() || txtOutput.Enabled() ||
                 cmdBrowseInput.Enabled() || cmdBrowseOutput.Enabled());
    // The panel still shows the count from the last add although the list is empty, because
    // clearing does not write to it.
    EXPECT_EQ(stbMain.PanelText(1), L"共有 2 个项目");
}

TEST_F(FrmMainTest, PreviewStartsOnlyAnExistingScreensaverOfTheSelectedRow) {
    testing_support::TempDir dir;
    form.Form_Load();
    form.cmdOpen_Click();  // no row
    AddThroughDialog(L"C:\\m\\a.swf\0\0"s);
    // The row's target is C:\WINDOWS\system32\a.scr, and existence is checked on the real disk, so
    // this step relies on the machine not having such a file.
    form.cmdOpen_Click();  // no such file
    EXPECT_TRUE(program.started.empty());

    const auto built = In(dir, L"a.scr");
    std::ofstream(builder::FilePath(built)) << "MZ";
    Type(txtOutput, built);
    // Enter stores the path in the row; typing alone would leave the row on the target that does
    // not exist.
    form.txtOutput_KeyPress(builder::kEnterKey);
    form.cmdOpen_Click();
    ASSERT_EQ(program.started.size(), 1u);
    EXPECT_EQ(program.started[0].file, built);
    EXPECT_EQ(program.started[0].parameters, L"");
}

TEST_F(FrmMainTest, SettingsOpenTheDisplayControlPanelOnItsFirstPage) {
    form.cmdSet_Click();
    ASSERT_EQ(program.started.size(), 1u);
    // Program and parameters are compared joined by one space, so the test fixes the whole command
    // but not at which of its two spaces it is split.
    EXPECT_EQ(program.started[0].file + L" " + program.started[0].parameters,
              L"rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,1");
}

}  // namespace

/*
 * Runs the file dialogs, the folder browser and the system folder lookup against fakes instead of
 * real windows. A test queues the answer the user would give, makes the call, then checks both the
 * record handed to the dialog and the values written back to the caller's variables. Those
 * variables serve as input and output at once, so a cancelled dialog has to leave them as they
 * were.
 */
#include "dialogs/common_dialog.h"

#include <gtest/gtest.h>

#include "dialogs/folder_browser.h"
#include "fakes/fake_controls.h"

namespace {

using namespace std::string_literals;
using fakes::FakeFileDialogs;

TEST(CommonDialog, OpenFillsTheRecordAndReturnsTheWholeBuffer) {
    FakeFileDialogs dialogs;
    dialogs.answers.push_back(FakeFileDialogs::Confirmed(L"C:\\m\0a.swf\0b.swf\0\0"s, 2));
    std::wstring sFile, sRtnPath;
    int16_t iFilter = 1;
    varnex::cCommonDialog dialog(dialogs);
    ASSERT_TRUE(dialog.GetOpenFile(sFile, L"Flash 文件 (*.swf)|*.swf|All|*.*", iFilter,
                                   L"C:\\start", L"打开 SWF 文件", sRtnPath, true, 0x8));

    ASSERT_EQ(dialogs.openRecords.size(), 1u);
    const auto& r = dialogs.openRecords[0];
    // Each bar in the caller's filter turns into a NUL, and the list ends with two of them.
    EXPECT_EQ(r.filter, L"Flash 文件 (*.swf)\0*.swf\0All\0*.*\0\0"s);
    EXPECT_EQ(r.filterIndex, 1u);
    EXPECT_EQ(r.bufferChars, 2048u);
    EXPECT_EQ(r.fileBuffer, L"");
    EXPECT_EQ(r.initialDir, L"C:\\start");
    EXPECT_EQ(r.title, L"打开 SWF 文件");
    EXPECT_EQ(r.defaultExt, L"");
    // 0x200 is there because multiple selection was asked for, and 0x8 is the caller's own flag;
    // 0x81004 is present in the single selection test as well.
    EXPECT_EQ(r.flags, 0x81004u | 0x200u | 0x8u);

    // The file text comes back at full buffer length, so the caller has to split or trim it. The
    // return path stops at the first NUL, which for several files leaves just the folder.
    EXPECT_EQ(sFile.size(), 2048u);
    EXPECT_EQ(sFile.substr(0, 18), L"C:\\m\0a.swf\0b.swf\0\0"s);
    EXPECT_EQ(sRtnPath, L"C:\\m");
    EXPECT_EQ(iFilter, 2);
}

TEST(CommonDialog, SingleOpenLeavesOutTheMultipleSelectionFlag) {
    FakeFileDialogs dialogs;
    dialogs.answers.push_back(FakeFileDialogs::Confirmed(L"C:\\m\\a.swf"));
    std::wstring sFile, sRtnPath;
    int16_t iFilter = 1;
    ASSERT_TRUE(varnex::cCommonDialog(dialogs).GetOpenFile(sFile, L"a|*.a", iFilter, L"", L"t",
                                                           sRtnPath, false, 0));
    EXPECT_EQ(dialogs.openRecords[0].flags, 0x81004u);
    EXPECT_EQ(sRtnPath, L"C:\\m\\a.swf");
    EXPECT_EQ(sFile.substr(0, 11), L"C:\\m\\a.swf\0"s);
}

TEST(CommonDialog, SaveReturnsNameAndFullPathAndStartsOnTheFirstFilter) {
    FakeFileDialogs dialogs;
    // Counting from 0, the name x.scr starts at position 6 of this path.
    dialogs.answers.push_back(FakeFileDialogs::Confirmed(L"D:\\输出\\x.scr", 1, 6));
    std::wstring sFile = L"old.scr", sRtnPath;
    int16_t iFilter = 3;
    ASSERT_TRUE(varnex::cCommonDialog(dialogs).GetSaveFile(sFile, L"屏幕保护程序文件 (*.scr)|*.scr",
                                                           iFilter, L"scr", L"", L"保存 SCR 文件",
                                                           sRtnPath, 0));
    const auto& r = dialogs.saveRecords.at(0);
    // The caller's filter 3 is not passed on; iFilter is only written afterwards, with the 1 from
    // the answer.
    EXPECT_EQ(r.filterIndex, 0u);
    EXPECT_EQ(r.defaultExt, L"scr");
    // With 0 from the caller, these are the flags that saving sets by itself; the equal number in
    // the queued answer is unrelated.
    EXPECT_EQ(r.flags, 6u);
    EXPECT_EQ(r.fileBuffer, L"old.scr");
    EXPECT_EQ(sFile, L"x.scr");
    EXPECT_EQ(sRtnPath, L"D:\\输出\\x.scr");
    EXPECT_EQ(iFilter, 1);
}

TEST(CommonDialog, CancelOrAnOversizedInitialNameChangesNothing) {
    FakeFileDialogs dialogs;  // no answer queued: every dialog is cancelled
    // The first name reaches both dialogs and is cancelled there. The second fills all 2048
    // characters of the buffer, leaving no room for a terminating NUL, and is refused earlier.
    for (const std::wstring& initial : {std::wstring(L"keep.swf"), std::wstring(2048, L'x')}) {
        std::wstring sFile = initial, sRtnPath = L"before";
        int16_t iFilter = 4;
        varnex::cCommonDialog dialog(dialogs);
        EXPECT_FALSE(dialog.GetOpenFile(sFile, L"a|*.a", iFilter, L"", L"t", sRtnPath, true, 0));
        EXPECT_FALSE(dialog.GetSaveFile(sFile, L"a|*.a", iFilter, L"a", L"", L"t", sRtnPath, 0));
        EXPECT_EQ(sFile, initial);
        EXPECT_EQ(sRtnPath, L"before");
        EXPECT_EQ(iFilter, 4);
    }
    // The oversized name never reached a dialog.
    EXPECT_EQ(dialogs.openRecords.size(), 1u);
    // One record for each kind of dialog, although the loop asked twice for each.
    EXPECT_EQ(dialogs.saveRecords.size(), 1u);
}

TEST(BrowseForFolder, GivesThePickedPathOrNothing) {
    fakes::FakeFolderPicker picker;
    EXPECT_EQ(varnex::BrowseForFolder(picker, L"choose"), L"");
    picker.answer = L"C:\\";
    EXPECT_EQ(varnex::BrowseForFolder(picker, L"choose"), L"C:\\");
    picker.answer = L"D:\\屏幕\\out";
    EXPECT_EQ(varnex::BrowseForFolder(picker, L"choose"), L"D:\\屏幕\\out");
    // The prompt is shown on the cancelled call too, hence three entries.
    EXPECT_EQ(picker.prompts, std::vector<std::wstring>(3, L"choose"));
}

TEST(SystemFolders, WindowsFolderEndsWithOneBackslash) {
    fakes::FakeProgramServices program;
    // A root folder already ends with a backslash, so appending one blindly would give "C:\\" with
    // two.
    for (const auto& [platform, expected] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"C:\\WINDOWS", L"C:\\WINDOWS\\"}, {L"C:\\", L"C:\\"}}) {
        program.windowsFolder = platform;
        EXPECT_EQ(varnex::cSystemFolders(program).Windows(), expected);
    }
}

}  // namespace

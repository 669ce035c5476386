/*
 * Keeps the list of movies and the edit boxes in step and hands the result to the build run. The
 * list's rows are the state that counts: each holds a movie path and a screensaver path. Clicking
 * a row copies both into the boxes, and Enter in a box writes that box's text back to the selected
 * row. The output folder box is read only when a row is added, so it must be filled before that.
 */
#include "builder/frm_main.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "builder/build_run.h"
#include "builder/file_path.h"
#include "common/path_text.h"
#include "dialogs/common_dialog.h"
#include "dialogs/folder_browser.h"

namespace builder {

namespace {

// Ends in a backslash because AddRow joins folder and file name without adding one.
const wchar_t kSystemSubfolder[] = L"system32\\";
const wchar_t kFolderPrompt[] = L"请选择屏幕保护程序文件默认输出的文件夹:";
const wchar_t kDisplaySettingsProgram[] = L"rundll32.exe";
const wchar_t kDisplaySettingsArguments[] = L"shell32.dll,Control_RunDLL desk.cpl,,1";
constexpr int16_t kFirstFilter = 1;

// The size test comes first so that the unsigned subtraction cannot wrap for a text shorter than
// the ending.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::wstring ScreensaverName(const std::wstring& moviePath) {
    const std::wstring name = varnex::LastPart(moviePath, L"\\");
    if (name.size() < 3) return name + L".scr";
    // Three characters go and not the extension: "intro.swf" keeps "intro." and becomes
    // "intro.scr", while "a.html" becomes "a.hscr".
    return name.substr(0, name.size() - 3) + L"scr";
}

void frmMain::Form_Load() {
    // Set before AddRow, which builds the screensaver path from this box. The whole command line
    // is then taken as one movie path.
    c_.txtDir.SetText(varnex::cSystemFolders(c_.program).Windows() + kSystemSubfolder);
    const std::wstring commandLine = c_.program.CommandLineArguments();
    if (commandLine.empty()) return;
    AddRow(commandLine);
    ShowTopRow();
    c_.stbMain.SetPanelText(1, ItemCountText(c_.lvwFiles.Count()));
}

// The screensaver path is fixed here from the folder shown now; a later change of folder leaves
// existing rows as they are. The row starts checked because RunBuild skips unchecked ones.
void frmMain::AddRow(const std::wstring& moviePath) {
    const int row = c_.lvwFiles.AddRow(kStatusReady);
    c_.lvwFiles.SetSubItem(row, kMoviePathColumn, moviePath);
    c_.lvwFiles.SetSubItem(row, kScreensaverPathColumn,
                           c_.txtDir.Text() + ScreensaverName(moviePath));
    c_.lvwFiles.SetChecked(row, true);
}

// The top row rather than the newest one, so Enter in the boxes edits the row they show.
void frmMain::ShowTopRow() {
    if (c_.lvwFiles.Count() < 1) return;
    c_.lvwFiles.Select(1);
    lvwFiles_ItemClick(1);
}

void frmMain::cmdAddFile_Click() {
    std::wstring sFile;
    std::wstring sRtnPath;
    int16_t iFilter = kFirstFilter;
    varnex::cCommonDialog dialog(c_.dialogs);
    dialog.GetOpenFile(sFile, L"Flash 文件(*.swf)|*.swf", iFilter, L"", L"打开 Flash 文件",
                       sRtnPath, true, 0);
    if (sFile.empty()) return;
    std::vector<std::wstring> paths;
    // The separator is built by count, since a literal holding only a null character would convert
    // to an empty string.
    varnex::SplitText(sFile, std::wstring(1, L'\0'), paths);
    for (size_t i = 1; i < paths.size(); ++i) AddRow(paths[i]);
    ShowTopRow();
    c_.stbMain.SetPanelText(1, ItemCountText(c_.lvwFiles.Count()));
    c_.cmdStart.SetEnabled(true);
}

void frmMain::lvwFiles_ItemClick(int row) {
    // Rows count from 1, and a row outside the list leaves the boxes unchanged.
    if (row < 1 || row > c_.lvwFiles.Count()) return;
    c_.txtInput.SetText(c_.lvwFiles.SubItem(row, kMoviePathColumn));
    // Must follow the input box: if setting that one raises txtInput_Change, the derived output
    // name lands in this box first, and the row's own path then replaces it.
    c_.txtOutput.SetText(c_.lvwFiles.SubItem(row, kScreensaverPathColumn));
    c_.txtInput.SetEnabled(true);
    c_.txtOutput.SetEnabled(true);
    c_.cmdBrowseInput.SetEnabled(true);
    c_.cmdBrowseOutput.SetEnabled(true);
}

// Proposes an output path beside the movie, so "D:\a.swf" gives "D:\a.scr". Only the box changes;
// the row keeps its path until Enter is handled for the output box.
void frmMain::txtInput_Change() {
    const std::wstring text = c_.txtInput.Text();
    c_.cmdStart.SetEnabled(!text.empty());
    if (EndsWith(text, L".swf")) c_.txtOutput.SetText(text.substr(0, text.size() - 3) + L"scr");
}

void frmMain::txtDir_Change() {
    const std::wstring text = c_.txtDir.Text();
    // If this raises the change handler again, the second call finds the backslash and stops.
    if (!EndsWith(text, L"\\")) c_.txtDir.SetText(text + L"\\");
}

void frmMain::txtInput_KeyPress(int keyAscii) {
    if (keyAscii != kEnterKey) return;
    const int row = c_.lvwFiles.Selected();
    if (row < 1) return;
    c_.lvwFiles.SetSubItem(row, kMoviePathColumn, c_.txtInput.Text());
}

void frmMain::txtOutput_KeyPress(int keyAscii) {
    if (keyAscii != kEnterKey) return;
    const int row = c_.lvwFiles.Selected();
    if (row < 1) return;
    c_.lvwFiles.SetSubItem(row, kScreensaverPathColumn, c_.txtOutput.Text());
}

void frmMain::cmdBrowseInput_Click() {
    std::wstring sFile;
    std::wstring sRtnPath;
    int16_t iFilter = kFirstFilter;
    varnex::cCommonDialog dialog(c_.dialogs);
    if (dialog.GetOpenFile(sFile, L"Flash 文件 (*.swf)|*.swf", iFilter, L"", L"打开 SWF 文件",
                           sRtnPath, false, 0)) {
        c_.txtInput.SetText(sRtnPath);
    }
    // Reuses the Enter handler to store the box in the selected row. It also runs after a
    // cancelled dialog and then stores the text the box already holds.
    txtInput_KeyPress(kEnterKey);
}

void frmMain::cmdBrowseOutput_Click() {
    std::wstring sFile;
    std::wstring sRtnPath;
    int16_t iFilter = kFirstFilter;
    varnex::cCommonDialog dialog(c_.dialogs);
    if (dialog.GetSaveFile(sFile, L"屏幕保护程序文件 (*.scr)|*.scr", iFilter, L"scr", L"",
                           L"保存 SCR 文件", sRtnPath, 0)) {
        c_.txtOutput.SetText(sRtnPath);
    }
    txtOutput_KeyPress(kEnterKey);
}

void frmMain::cmdDir_Click() {
    const std::wstring folder = varnex::BrowseForFolder(c_.folders, kFolderPrompt);
    // An empty answer keeps the present folder. A missing final backslash is left to
    // txtDir_Change.
    if (!folder.empty()) c_.txtDir.SetText(folder);
}

void frmMain::cmdClear_Click() {
    c_.lvwFiles.Clear();
    c_.cmdStart.SetEnabled(false);
    c_.txtInput.SetEnabled(false);
    c_.txtInput.SetText(L"");
    c_.txtOutput.SetEnabled(false);
    c_.txtOutput.SetText(L"");
    c_.cmdBrowseInput.SetEnabled(false);
    c_.cmdBrowseOutput.SetEnabled(false);
}

void frmMain::cmdOpen_Click() {
    const int row = c_.lvwFiles.Selected();
    if (row < 1) return;
    const std::wstring path = c_.lvwFiles.SubItem(row, kScreensaverPathColumn);
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing out of
    // the handler.
    if (path.empty() || !std::filesystem::is_regular_file(FilePath(path), error)) {
        return;
    }
    c_.program.StartProgram(path, L"");
}

void frmMain::cmdSet_Click() {
    c_.program.StartProgram(kDisplaySettingsProgram, kDisplaySettingsArguments);
}

void frmMain::cmdStart_Click() {
    // Matched to BuildRunControls by position. Five neighbours there share the type Enableable&,
    // so swapping two of them would still compile; the output browse button comes before the input
    // one, unlike in frmMainControls.
    RunBuild({c_.lvwFiles, c_.stbMain, c_.pbrMain, c_.chkDel, c_.cmdStart, c_.txtInput,
              c_.txtOutput, c_.cmdBrowseOutput, c_.cmdBrowseInput, c_.pump, c_.messages,
              c_.program});
}

}  // namespace builder

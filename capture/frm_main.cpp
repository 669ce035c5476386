/*
 * Handles the main window's events around one store, the list, whose selected row is mirrored in
 * the edit boxes. lvwFiles_ItemClick copies a row into the boxes, the preview and its slider; the
 * change handlers of the number boxes write back to whichever row is selected. Selection must
 * therefore be right before a box is filled. New rows come in through AddRow, and cmdStart_Click
 * passes the list and controls to RunCapture.
 */
#include "capture/frm_main.h"

#include <vector>

#include "capture/capture_item.h"
#include "capture/capture_run.h"
#include "capture/frm_shot.h"
#include "capture/preview_camera.h"
#include "dialogs/common_dialog.h"
#include "common/file_system.h"
#include "dialogs/folder_browser.h"
#include "common/number_text.h"
#include "common/path_text.h"

namespace capture {

namespace {

const wchar_t kSettingsApplication[] = L"Varnex Flash";
const wchar_t kSettingsSection[] = L"Options";
const wchar_t kSettingsKey[] = L"OutputDir";
const wchar_t kOutputSubfolder[] = L"Tovrin";
const wchar_t kMovieFilter[] = L"Flash 文件 (*.swf)|*.swf";
const wchar_t kFolderPrompt[] = L"请选择快照输出的文件夹:";
constexpr int16_t kFirstFilter = 1;

std::wstring Decimal(int32_t n) {
    return std::to_wstring(n);
}

}  // namespace

void frmMain::Form_Load() {
    c_.shot.Form_Load();
    // The stored setting is joined as it stands, so it has to end with a separator for the
    // subfolder to land inside it.
    const std::wstring folder =
        c_.settings.Read(kSettingsApplication, kSettingsSection, kSettingsKey) + kOutputSubfolder +
        varnex::kFolderSeparator;
    // The result is dropped because CaptureRow makes a missing output folder itself before it
    // captures.
    varnex::CreateFolder(folder);  // there already, most times
    c_.txtDir.SetText(folder);

    const std::wstring commandLine = c_.program.CommandLineArguments();
    if (commandLine.empty()) return;
    // The last blank splits the two, so the path may hold blanks of its own.
    const size_t blank = commandLine.rfind(L' ');
    // "my films/a.swf 12" splits into the path "my films/a.swf" and frame 12. Without a blank the
    // whole text is the frame and the path stays empty.
    const std::wstring path = blank == std::wstring::npos ? L"" : commandLine.substr(0, blank);
    const std::wstring frame =
        blank == std::wstring::npos ? commandLine : commandLine.substr(blank + 1);
    // Converting to a number and back leaves a plain decimal in the row. It serves as both first
    // and last, so the row captures a single frame.
    const std::wstring n = Decimal(FrameNumber(frame));
    const int row = AddRow(path, n, n);
    c_.cmdStart.SetEnabled(true);
    lvwFiles_ItemClick(row);
}

int frmMain::AddRow(const std::wstring& moviePath, const std::wstring& first,
                    const std::wstring& last) {
    const int row = c_.lvwFiles.AddRow(kStatusReady);
    c_.lvwFiles.SetSubItem(row, kMoviePathColumn, moviePath);
    c_.lvwFiles.SetSubItem(row, kFirstFrameColumn, first);
    c_.lvwFiles.SetSubItem(row, kLastFrameColumn, last);
    // Interval 0 means a step of one, so each frame from first to last is taken. The frame count
    // column stays unset here; the preview fills it when it reports a ready state.
    c_.lvwFiles.SetSubItem(row, kIntervalColumn, L"0");
    c_.lvwFiles.SetChecked(row, true);
    return row;
}

void frmMain::cmdAddFile_Click() {
    std::wstring sFile;
    std::wstring sRtnPath;
    int16_t iFilter = kFirstFilter;
    varnex::cCommonDialog dialog(c_.dialogs);
    dialog.GetOpenFile(sFile, kMovieFilter, iFilter, L"", L"打开 EXE 文件", sRtnPath, true, 0);
    if (sFile.empty()) return;
    std::vector<std::wstring> paths;
    varnex::SplitText(sFile, std::wstring(1, L'\0'), paths);
    // The text holds parts separated by null characters. Rows come from the second part on, each
    // taken as a movie path and set to capture frame 1 alone.
    for (size_t i = 1; i < paths.size(); ++i) AddRow(paths[i], L"1", L"1");
    // Rows count from 1, so Count() is the last row; it is 0 for an empty list, which
    // lvwFiles_ItemClick ignores.
    lvwFiles_ItemClick(c_.lvwFiles.Count());
    c_.stbMain.SetPanelText(1, ItemCountText(c_.lvwFiles.Count()));
    c_.cmdStart.SetEnabled(true);
}

void frmMain::lvwFiles_ItemClick(int row) {
    if (row < 1 || row > c_.lvwFiles.Count()) return;
    // Selected before the boxes are filled, because their change handlers write to the selected
    // row and would otherwise alter the previous one.
    c_.lvwFiles.Select(row);
    // The row's values are all read before the first SetText, so a change handler set off below
    // cannot alter one that is still to be read.
    const int16_t first = FrameNumber(c_.lvwFiles.SubItem(row, kFirstFrameColumn));
    const int16_t last = FrameNumber(c_.lvwFiles.SubItem(row, kLastFrameColumn));
    const int16_t interval = FrameNumber(c_.lvwFiles.SubItem(row, kIntervalColumn));
    const std::wstring moviePath = c_.lvwFiles.SubItem(row, kMoviePathColumn);
    c_.txtInput.SetText(moviePath);
    c_.txtShotStart.SetText(Decimal(first));
    c_.txtShotEnd.SetText(Decimal(last));
    c_.txtInterval.SetText(Decimal(interval));
    for (controls::Enableable* editor : {static_cast<controls::Enableable*>(&c_.txtInput),
                                         &c_.cmdBrowseInput,
                                         static_cast<controls::Enableable*>(&c_.txtShotStart),
                                         static_cast<controls::Enableable*>(&c_.txtShotEnd),
                                         static_cast<controls::Enableable*>(&c_.txtInterval)}) {
        editor->SetEnabled(true);
    }
    LoadIntoPreview(moviePath);
    c_.sldShot.SetValue(first);
    c_.sldShot.SetSelStart(first);
    // First 10 and last 25 select a length of 15. A row whose last lies before its first gives a
    // negative length.
    c_.sldShot.SetSelLength(int32_t{last} - first);
    // The same step that CapturedFrames walks: interval 4 puts a tick at every fifth frame.
    c_.sldShot.SetTickFrequency(int32_t{interval} + 1);
}

void frmMain::LoadIntoPreview(const std::wstring& moviePath) {
    c_.swfShot.SetMovie(moviePath);
    // Stopped right after loading, so the preview stands still instead of playing.
    c_.swfShot.Stop();
}

void frmMain::txtShotStart_Change() {
    const int16_t n = FrameNumber(c_.txtShotStart.Text());
    if (const int row = c_.lvwFiles.Selected(); row > 0) {
        // The row gets the parsed number, not the box's text, so a box without a number stores 0.
        c_.lvwFiles.SetSubItem(row, kFirstFrameColumn, Decimal(n));
    }
    c_.sldShot.SetSelStart(n);
}

void frmMain::txtShotEnd_Change() {
    const int16_t n = FrameNumber(c_.txtShotEnd.Text());
    if (const int row = c_.lvwFiles.Selected(); row > 0) {
        c_.lvwFiles.SetSubItem(row, kLastFrameColumn, Decimal(n));
    }
    // The start box's own number, not rounded first; a length too large for the slider is lost.
    const auto length = varnex::WholeInt32(n - varnex::LenientNumber(c_.txtShotStart.Text()));
    if (length) c_.sldShot.SetSelLength(*length);
}

void frmMain::txtInterval_Change() {
    const int16_t n = FrameNumber(c_.txtInterval.Text());
    if (const int row = c_.lvwFiles.Selected(); row > 0) {
        c_.lvwFiles.SetSubItem(row, kIntervalColumn, Decimal(n));
    }
    c_.sldShot.SetTickFrequency(int32_t{n} + 1);
}

void frmMain::txtDir_Change() {
    const std::wstring text = c_.txtDir.Text();
    // Setting the text can bring this handler back, but by then the text ends with a separator and
    // the second pass does nothing. Capturing relies on that ending, since folder names are
    // appended directly to this text.
    if (!text.ends_with(varnex::kFolderSeparator)) c_.txtDir.SetText(text + varnex::kFolderSeparator);
}

void frmMain::txtInput_KeyPress(int keyAscii) {
    // The path reaches the row only on Enter, unlike the number boxes, so a half-typed path is not
    // stored.
    if (keyAscii != kEnterKey) return;
    const int row = c_.lvwFiles.Selected();
    if (row < 1) return;
    c_.lvwFiles.SetSubItem(row, kMoviePathColumn, c_.txtInput.Text());
}

void frmMain::cmdBrowseInput_Click() {
    std::wstring sFile;
    std::wstring sRtnPath;
    int16_t iFilter = kFirstFilter;
    varnex::cCommonDialog dialog(c_.dialogs);
    if (dialog.GetOpenFile(sFile, kMovieFilter, iFilter, L"", L"打开要截取快照的 Flash 文件",
                           sRtnPath, false, 0)) {
        c_.txtInput.SetText(sRtnPath);
    }
    // Acts as if Enter had been pressed, so a chosen path goes into the row at once. This also
    // runs when the dialog returns false, and then stores what the box already holds.
    txtInput_KeyPress(kEnterKey);
}

void frmMain::cmdDir_Click() {
    const std::wstring folder = varnex::BrowseForFolder(c_.folders, kFolderPrompt);
    // txtDir_Change adds the closing separator if the picked folder has none.
    if (!folder.empty()) c_.txtDir.SetText(folder);
}

void frmMain::cmdClear_Click() {
    // Emptied first, so that the change handlers set off by the texts below find no row to
    // overwrite.
    c_.lvwFiles.Clear();
    c_.cmdStart.SetEnabled(false);
    c_.txtInput.SetEnabled(false);
    c_.txtInput.SetText(L"");
    c_.cmdBrowseInput.SetEnabled(false);
    c_.txtShotStart.SetEnabled(false);
    c_.txtShotStart.SetText(L"");
    c_.txtShotEnd.SetEnabled(false);
    c_.txtShotEnd.SetText(L"");
    c_.txtInterval.SetEnabled(false);
    c_.txtInterval.SetText(L"0");
}

void frmMain::cmdStart_Click() {
    // The camera may live on the stack because RunCapture returns only when the run is over.
    // Events are pumped during the run, so other handlers of this form can be called before this
    // one returns.
    PreviewCamera camera(c_.shot, c_.swfShot, c_.sldShot, c_.frmShotPicture, c_.picDispose);
    RunCapture({c_.lvwFiles, c_.txtDir, c_.pbrMain, c_.stbMain, c_.cmdStart, c_.txtInput,
                c_.cmdBrowseInput, c_.pump, c_.messages, camera});
}

void frmMain::cmdOpenDir_Click() {
    c_.program.StartProgram(c_.txtDir.Text(), L"");
}

}  // namespace capture

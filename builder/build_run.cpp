#include "builder/build_run.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "builder/file_path.h"
#include "builder/screensaver_file.h"

namespace builder {

namespace {

// Row positions are 16-bit in this run: rows beyond are left for another run.
constexpr int kMaxRows = 32767;

std::wstring ConvertingText(int i, int n) {
    return L"正在转换 " + std::to_wstring(i) + L"/" + std::to_wstring(n) + L" 个项目 ...";
}

// The blobs written around every movie, loaded once per run. Either is missing or wrong only when
// ombrix was built wrongly or its file was damaged; the rows then fail one by one and nothing is
// deleted.
ScreensaverWriter LoadWriter(const controls::ProgramServices& program) {
    auto player = program.Resource(kResourceType, kPlayerResource).value_or(std::vector<uint8_t>{});
    auto trailer =
        program.Resource(kResourceType, kTrailerResource).value_or(std::vector<uint8_t>{});
    return ScreensaverWriter(std::move(player), std::move(trailer));
}

// When the screensaver was written over its own movie, deleting "the movie" would delete the
// screensaver just made.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(FilePath(a), FilePath(b), error);
    return !error && same;
}

varnex::Result BuildRow(const BuildRunControls& c, ScreensaverWriter& writer, int row) {
    const std::wstring moviePath = c.lvwFiles.SubItem(row, kMoviePathColumn);
    const std::wstring screensaverPath = c.lvwFiles.SubItem(row, kScreensaverPathColumn);
    return writer.Write(moviePath, screensaverPath);
}

void DeleteMovie(const BuildRunControls& c, int row) {
    const std::wstring moviePath = c.lvwFiles.SubItem(row, kMoviePathColumn);
    const std::wstring screensaverPath = c.lvwFiles.SubItem(row, kScreensaverPathColumn);
    if (SameFile(moviePath, screensaverPath)) return;
    std::error_code ignored;
    std::filesystem::remove(FilePath(moviePath), ignored);
}

}  // namespace

std::wstring FailedText(const std::wstring& cause) {
    return cause.empty() ? std::wstring(kStatusFailed) : kStatusFailed + (L"：" + cause);
}

std::wstring ItemCountText(int n) {
    return L"共有 " + std::to_wstring(n) + L" 个项目";
}

void RunBuild(const BuildRunControls& c) {
    c.cmdStart.SetEnabled(false);
    c.txtInput.SetEnabled(false);
    c.txtOutput.SetEnabled(false);
    c.chkDel.SetEnabled(false);
    c.cmdBrowseOutput.SetEnabled(false);
    c.cmdBrowseInput.SetEnabled(false);

    const int n = std::min(c.lvwFiles.Count(), kMaxRows);
    if (n > 0) c.pbrMain.SetMax(n);
    ScreensaverWriter writer = LoadWriter(c.program);

    for (int i = 1; i <= n; ++i) {
        c.pump.DoEvents();
        if (i > c.lvwFiles.Count() || !c.lvwFiles.Checked(i)) continue;
        c.stbMain.SetPanelText(1, ConvertingText(i, n));
        c.pbrMain.SetValue(i);
        c.lvwFiles.SetText(i, kStatusConverting);
        const varnex::Result built = BuildRow(c, writer, i);
        // The run has no message of its own for a row that failed: its status gives the cause.
        c.lvwFiles.SetText(i, built ? std::wstring(kStatusDone) : FailedText(built.reason));
        if (built && c.chkDel.Checked()) DeleteMovie(c, i);
    }

    c.messages.Show(kFinishedText, kWindowTitle, controls::MessageIcon::Information);

    c.cmdStart.SetEnabled(true);
    c.txtInput.SetEnabled(true);
    c.txtOutput.SetEnabled(true);
    c.chkDel.SetEnabled(true);
    c.cmdBrowseOutput.SetEnabled(true);
    c.cmdBrowseInput.SetEnabled(true);
    c.stbMain.SetPanelText(1, ItemCountText(n));
    c.pbrMain.SetValue(0);
}

}  // namespace builder

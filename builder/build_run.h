#pragma once
// The build run behind the builder's start button: one screensaver file for every checked row of
// the list, from top to bottom, with the row's status, the status bar and the progress bar
// telling how far it got, and the window kept responsive between two rows.

#include <string>
#include <vector>

#include "controls/check_box.h"
#include "controls/event_pump.h"
#include "controls/list_view.h"
#include "controls/message_box.h"
#include "controls/program_services.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"

namespace builder {

// Columns of a row: the status is the row's own text.
inline constexpr int kMoviePathColumn = 1;
inline constexpr int kScreensaverPathColumn = 2;

inline constexpr wchar_t kStatusReady[] = L"就绪";
inline constexpr wchar_t kStatusConverting[] = L"转换中";
inline constexpr wchar_t kStatusDone[] = L"成功";
inline constexpr wchar_t kStatusFailed[] = L"失败";

// A failed row's status: "失败" and, after a colon, the cause, which names the file.
std::wstring FailedText(const std::wstring& cause);

inline constexpr wchar_t kWindowTitle[] = L"屏幕保护程序生成";
inline constexpr wchar_t kFinishedText[] =
    L"转换完成！现在您可以用选择相应的项预览生成的屏幕保护程序！";

struct BuildRunControls {
    controls::ListView& lvwFiles;
    controls::StatusBar& stbMain;
    controls::ProgressBar& pbrMain;
    controls::CheckBox& chkDel;
    controls::Enableable& cmdStart;
    controls::Enableable& txtInput;
    controls::Enableable& txtOutput;
    controls::Enableable& cmdBrowseOutput;
    controls::Enableable& cmdBrowseInput;
    controls::EventPump& pump;
    controls::MessageBoxes& messages;
    controls::ProgramServices& program;
};

// "共有 n 个项目"
std::wstring ItemCountText(int n);

void RunBuild(const BuildRunControls& c);

}  // namespace builder

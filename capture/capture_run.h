#pragma once
// The capture run behind the start button: every checked row of the list, top to bottom, captured
// through the preview into a fresh folder, with the row's status and the progress bar telling how
// far it got, and the windows kept responsive between two frames.

#include <string>
#include <vector>

#include "capture/frame_camera.h"
#include "controls/event_pump.h"
#include "controls/list_view.h"
#include "controls/message_box.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"

namespace capture {

inline constexpr wchar_t kFinishedTitle[] = L"呵呵：）";

struct CaptureRunControls {
    controls::ListView& lvwFiles;
    controls::TextBox& txtDir;
    controls::ProgressBar& pbrMain;
    controls::StatusBar& stbMain;
    controls::Enableable& cmdStart;
    controls::Enableable& txtInput;
    controls::Enableable& cmdBrowseInput;
    controls::EventPump& pump;
    controls::MessageBoxes& messages;
    FrameCamera& camera;
};

// "恭喜恭喜！截取完成！总共有 n幅快照被截取！"
std::wstring FinishedText(int snapshots);

void RunCapture(const CaptureRunControls& c);

}  // namespace capture

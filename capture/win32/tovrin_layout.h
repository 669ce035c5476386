/*
 * Holds the data that the two windows are built from: ids, texts, and places and sizes in twips.
 * TovrinShell passes kLayout to its DesignedWindow base and later finds the children by these ids.
 * ShotShell takes only the preview's ids, client size and tips, and creates its controls itself.
 */
#pragma once
// The capture program's windows as designed: every control's id, kind, text and place in twips.

#include <cstdint>

#include "capture/frm_main.h"
#include "controls/win32/designed_layout.h"

namespace capture::win32 {

// Ids run on from 100, so kPbrMain is 122. They stay clear of the preview's 200 and 300 ranges.
enum ControlId : int {
    kImgTop = 100,
    kLblTop,
    kLblDir,
    kTxtDir,
    kCmdDir,
    kLvwFiles,
    kLblInput,
    kTxtInput,
    kCmdBrowseInput,
    kLblShotStart,
    kTxtShotStart,
    kLblShotEnd,
    kTxtShotEnd,
    kLblInterval,
    kTxtInterval,
    kLblTip,
    kPicDispose,
    kCmdAddFile,
    kCmdClear,
    kCmdStart,
    kCmdOpenDir,
    kStbMain,
    kPbrMain,
};

// The preview's children.
enum ShotControlId : int {
    kSwfShot = 200,
    kSldShot,
    kTbrShot,
};

// The toolbar's buttons, as command ids.
enum ShotButton : int {
    // These arrive in the low word of WM_COMMAND, where child window ids arrive too, so they must
    // differ from ShotControlId.
    kStartButton = 300,
    kEndButton,
};

using Kind = controls::ControlKind;

// At 96 DPI a pixel is 15 twips, which makes the client area 424 by 436 pixels.
inline constexpr int32_t kClientWidth = 6360;
inline constexpr int32_t kClientHeight = 6540;
// Measured up from the bottom edge, the bar spans 6255 to 6540; kProgress, from 6300 to 6525, fits
// inside it.
inline constexpr int32_t kStatusHeight = 285;

inline constexpr wchar_t kWelcome[] =
    L"欢迎使用 Varnex Flash 的 Flash 快照生成程序。此程序可以批量的截取 Flash "
    L"中的画面，还可以连续的截取。请点击“添加文件”按钮选择文件，再进行其它操作。";

// The four numbers are left, top, width and height. Auto-sized labels give 0 for both sizes
// because their text decides them.
inline constexpr controls::DesignedControl kControls[] = {
    {kImgTop, Kind::Picture, L"", 240, 240, 480, 480},
    {kLblTop, Kind::Label, kWelcome, 960, 240, 5175, 615},
    {kLblDir, Kind::AutoSizedLabel, L"输出文件夹(&D)", 240, 1125, 0, 0},
    {kTxtDir, Kind::Edit, L"", 1560, 1080, 4335, 270},
    {kCmdDir, Kind::Button, L"…", 5880, 1080, 255, 255},
    {kLvwFiles, Kind::List, L"", 240, 1440, 5895, 3015},
    {kLblInput, Kind::AutoSizedLabel, L"SWF 文件名(&E):", 240, 4605, 0, 0},
    {kTxtInput, Kind::Edit, L"", 1560, 4560, 4335, 270},
    {kCmdBrowseInput, Kind::Button, L"…", 5880, 4560, 255, 255},
    {kLblShotStart, Kind::AutoSizedLabel, L"截取起始帧(&F):", 240, 4965, 0, 0},
    {kTxtShotStart, Kind::Edit, L"", 1560, 4920, 615, 270},
    {kLblShotEnd, Kind::AutoSizedLabel, L"截取结束帧(&E):", 2400, 4965, 0, 0},
    {kTxtShotEnd, Kind::Edit, L"", 3720, 4920, 615, 270},
    {kLblInterval, Kind::AutoSizedLabel, L"截取间隔(&I):", 4560, 4965, 0, 0},
    {kTxtInterval, Kind::Edit, L"", 5640, 4920, 495, 270},
    {kLblTip, Kind::Label, L"注意：如果截取起始帧和结束帧相同则只截取一帧", 240, 5325, 4290,
     180},
    {kPicDispose, Kind::HiddenBox, L"", 0, 5640, 855, 615},
    {kCmdAddFile, Kind::Button, L"添加文件(&A)", 960, 5760, 1215, 315},
    {kCmdClear, Kind::Button, L"清空列表(&C)", 2280, 5760, 1215, 315},
    {kCmdStart, Kind::Button, L"开始截取(&S)", 3600, 5760, 1215, 315},
    {kCmdOpenDir, Kind::Button, L"打开文件(&O)", 4920, 5760, 1215, 315},
};

// The widths add up to 5805 twips, just under the list's 5895, so a wider column needs room taken
// from another.
inline constexpr controls::DesignedColumn kColumns[] = {
    {L"状态", 1000, false},  {L"Flash 文件", 1945, false}, {L"帧数", 700, true},
    {L"起始帧", 730, true}, {L"结束帧", 730, true},       {L"间隔", 700, true}};

// Over the right part of the status bar.
inline constexpr controls::DesignedControl kProgress = {kPbrMain, Kind::Picture, L"", 4575, 6300,
                                                       1755, 225};

inline constexpr controls::DesignedLayout kLayout = {
    kMainCaption, kClientWidth, kClientHeight, kControls, kLvwFiles, kColumns,
    kStbMain, kStatusHeight, kProgress};

// lblTip's font: 宋体, 9 points, bold, in blue.
inline constexpr wchar_t kTipFont[] = L"宋体";
inline constexpr int kTipPoints = 9;

// The preview's client area as designed.
inline constexpr int32_t kShotClientWidth = 4065;
// The toolbar's strip takes 330 of these, which leaves the movie 2955 twips, or 197 pixels at 96
// DPI.
inline constexpr int32_t kShotClientHeight = 3285;

inline constexpr wchar_t kStartTip[] = L"选择起始点";
inline constexpr wchar_t kEndTip[] = L"选择结束点";

}  // namespace capture::win32

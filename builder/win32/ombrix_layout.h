/*
 * Describes the builder window as constant tables that are gathered into one layout value at the
 * end. Ids tie the tables together, and positions are in twips, 1440 to the inch, which makes 15
 * to a pixel at 96 dpi: the client area of 6345 by 6960 is 423 by 464 pixels.
 */
#pragma once
// The builder window as designed: every control's id, kind, text and place in twips.

#include <cstdint>

#include "controls/win32/designed_layout.h"

namespace builder::win32 {

// Values run on from 100 to 119, so an entry put in the middle renumbers those after it.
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
    kLblOutput,
    kTxtOutput,
    kCmdBrowseOutput,
    kChkDel,
    kCmdAddFile,
    kCmdClear,
    kCmdStart,
    kCmdOpen,
    kCmdSet,
    kStbMain,
    kPbrMain,
};

using Kind = controls::ControlKind;

inline constexpr wchar_t kCaption[] = L"屏幕保护程序生成";
inline constexpr int32_t kClientWidth = 6345;
inline constexpr int32_t kClientHeight = 6960;
// The bar covers 6675 to 6960 at the window's bottom. kProgress spans 6720 to 6945 inside it, so a
// change here or to kClientHeight means moving kProgress too.
inline constexpr int32_t kStatusHeight = 285;

inline constexpr wchar_t kWelcome[] =
    L"欢迎使用 Varnex Flash 的 屏幕保护生成工具。此程序可以把由 Flash "
    L"文件编译成的屏幕保护程序（.SCR）文件。请点击“添加文件”按钮添加完 Flash "
    L"文件后，点击相应按钮进行处理。";

// Numbers are left, top, width and height; the self-sizing labels give 0 for both sizes. The
// rightmost controls end at 6135, such as 4920 + 1215.
inline constexpr controls::DesignedControl kControls[] = {
    {kImgTop, Kind::Picture, L"", 240, 240, 480, 480},
    {kLblTop, Kind::Label, kWelcome, 960, 240, 5175, 615},
    {kLblDir, Kind::AutoSizedLabel, L"输出文件夹(&D)", 240, 1125, 0, 0},
    {kTxtDir, Kind::Edit, L"", 1560, 1080, 4335, 270},
    {kCmdDir, Kind::Button, L"…", 5880, 1080, 255, 255},
    {kLvwFiles, Kind::List, L"", 240, 1440, 5895, 3015},
    {kLblInput, Kind::AutoSizedLabel, L"源文件名(&I):", 240, 4605, 0, 0},
    {kTxtInput, Kind::Edit, L"", 1560, 4560, 4335, 270},
    {kCmdBrowseInput, Kind::Button, L"…", 5880, 4560, 255, 255},
    {kLblOutput, Kind::AutoSizedLabel, L"目标文件名(&O):", 240, 4965, 0, 0},
    {kTxtOutput, Kind::Edit, L"", 1560, 4920, 4335, 270},
    {kCmdBrowseOutput, Kind::Button, L"…", 5880, 4920, 255, 255},
    {kChkDel, Kind::CheckBox, L"生成完成后删除原 Flash 文件(&K)", 240, 5280, 3615, 255},
    {kCmdAddFile, Kind::Button, L"添加文件(&A)", 960, 5760, 1215, 315},
    {kCmdClear, Kind::Button, L"清空列表(&C)", 2280, 5760, 1215, 315},
    {kCmdStart, Kind::Button, L"开始转换(&S)", 3600, 5760, 1215, 315},
    {kCmdOpen, Kind::Button, L"预览(&P)", 4920, 5760, 1215, 315},
    {kCmdSet, Kind::Button, L"设置(&S)", 4920, 6240, 1215, 315},
};

// The order must match the row columns: status is the row's own text, then kMoviePathColumn and
// kScreensaverPathColumn. The widths add up to 5800, within the list's 5895.
inline constexpr controls::DesignedColumn kColumns[] = {
    {L"状态", 1200}, {L"Flash 文件名", 2300}, {L"SCR 文件名", 2300}};

// Over the right part of the status bar.
inline constexpr controls::DesignedControl kProgress = {kPbrMain, Kind::Picture, L"", 4560, 6720,
                                                       1755, 225};

// Filled by position. The status bar and progress bar enter here because kControls does not list
// them.
inline constexpr controls::DesignedLayout kLayout = {
    kCaption, kClientWidth, kClientHeight, kControls, kLvwFiles, kColumns,
    kStbMain, kStatusHeight, kProgress};

}  // namespace builder::win32

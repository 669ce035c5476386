#pragma once
// The splitter window as designed: every control's ID, kind, text, container, place and size in
// twips. Free of <windows.h> so that the end-to-end driver can find and check the same controls.

#include <array>
#include <cstdint>

namespace splitter::layout {

inline constexpr wchar_t kCaption[] = L"Vexo Splitter";
inline constexpr wchar_t kWindowClass[] = L"VexoSplitterWindow";

// The window's inside, frame and caption not included: the title band spans exactly this width,
// and the exit button and the size note lie inside this height only.
inline constexpr int kWindowWidth = 6165;
inline constexpr int kWindowHeight = 5175;

// Colours as 0x00BBGGRR.
inline constexpr uint32_t kBackColour = 0x00D8E9ED;
inline constexpr uint32_t kTitleBorderColour = 0x00800000;
inline constexpr uint32_t kTitleFillColour = 0x00EED2C1;
inline constexpr uint32_t kTitleTextColour = 0x00800000;
inline constexpr uint32_t kFrameCaptionColour = 0x00D55304;
inline constexpr uint32_t kLightLineColour = 0x00FFFFFF;

// Font sizes in hundredths of a point.
inline constexpr int kFontCentiPoints = 825;
inline constexpr int kTitleFontCentiPoints = 975;
inline constexpr wchar_t kFontFace[] = L"Arial";

enum Id : int {
    kTxtFileName = 1001,
    kCmdOpen,
    kTxtFileLength,
    kCmdSplit,
    kTxtTemplateName,
    kCmdOpenIndex,
    kTxtOutputFile,
    kCmdUnsplit,
    kBtnExit,
    kLabLogo = 1101,
    kLabSName0,
    kLabSize1,
    kLabZ,
    kLabHName3,
    kLabHFile2,
    kLabNote,
    kLabOutput,
    kLabSize0,
    kFrmSplit = 1201,
    kFrmInc,
    kWindow = 0,  // as a container: the window's client area
};

enum class Kind { Label, TextBox, Button, Frame };

enum class Look { Plain, Bold, Title };

struct Place {
    int x, y, width, height;
};

struct Control {
    const wchar_t* name;  // as the window's code and the end-to-end scripts call it
    Id id;
    Kind kind;
    const wchar_t* text;
    Id container;  // kWindow or a frame; places are relative to it
    Place place;
    Look look = Look::Plain;
};

// In tab order: the boxes and buttons of each frame, then the exit button.
inline constexpr std::array kControls = {
    Control{L"FrmSplit",
            kFrmSplit,
            Kind::Frame,
            L"  Split File  ",
            kWindow,
            {120, 780, 5895, 1695},
            Look::Bold},
    Control{L"FrmInc",
            kFrmInc,
            Kind::Frame,
            L"  Incorporate File  ",
            kWindow,
            {120, 2520, 5895, 1695},
            Look::Bold},
    Control{L"LabLogo",
            kLabLogo,
            Kind::Label,
            L"Split / Incorporate File",
            kWindow,
            {2160, 240, 2295, 255},
            Look::Title},
    Control{L"LabSName(0)", kLabSName0, Kind::Label, L"File Path", kFrmSplit, {120, 480, 735, 255}},
    Control{L"txtFileName", kTxtFileName, Kind::TextBox, L"", kFrmSplit, {840, 480, 3375, 285}},
    Control{L"CmdOpen", kCmdOpen, Kind::Button, L"Choose ...", kFrmSplit, {4380, 450, 1335, 330}},
    Control{L"LabSize(1)", kLabSize1, Kind::Label, L"Split Size", kFrmSplit, {120, 1080, 735, 255}},
    Control{L"txtFileLength",
            kTxtFileLength,
            Kind::TextBox,
            L"1024576",
            kFrmSplit,
            {840, 1080, 2895, 285}},
    Control{L"LabZ", kLabZ, Kind::Label, L"Byte", kFrmSplit, {3840, 1080, 375, 255}},
    Control{
        L"cmdSplit", kCmdSplit, Kind::Button, L"&Split Now", kFrmSplit, {4380, 1050, 1335, 330}},
    Control{L"LabHName(3)", kLabHName3, Kind::Label, L"Index File", kFrmInc, {120, 480, 735, 255}},
    Control{
        L"txtTemplateName", kTxtTemplateName, Kind::TextBox, L"", kFrmInc, {960, 480, 3315, 285}},
    Control{L"CmdOpenIndex",
            kCmdOpenIndex,
            Kind::Button,
            L"&Choose ...",
            kFrmInc,
            {4380, 420, 1335, 330}},
    Control{L"LabHFile(2)", kLabHFile2, Kind::Label, L"Save As", kFrmInc, {120, 1080, 735, 255}},
    Control{L"txtOutputFile", kTxtOutputFile, Kind::TextBox, L"", kFrmInc, {960, 1080, 3315, 285}},
    Control{L"cmdUnsplit",
            kCmdUnsplit,
            Kind::Button,
            L"&Incorporate",
            kFrmInc,
            {4380, 1020, 1335, 330}},
    Control{L"LabNote", kLabNote, Kind::Label, L"Note", kWindow, {120, 4575, 375, 255}, Look::Bold},
    Control{L"LabOutput",
            kLabOutput,
            Kind::Label,
            L"The Output File In The Same Folder",
            kWindow,
            {600, 4575, 3135, 255}},
    Control{L"LabSize(0)",
            kLabSize0,
            Kind::Label,
            L"Default Size 1M , 1K=1024 Byte  1M=1024K",
            kWindow,
            {600, 4800, 3255, 255}},
    Control{L"BtnExit", kBtnExit, Kind::Button, L"Exit", kWindow, {4500, 4620, 1335, 375}},
};

// Shapes drawn on the window itself.
inline constexpr Place kTitleBand{0, 0, 6165, 675};
inline constexpr Place kLogo{1440, 120, 480, 480};
struct Line {
    int x1, y1, x2, y2;
    bool light;
};
inline constexpr std::array kLines = {Line{120, 4380, 6000, 4380, false},
                                      Line{120, 4395, 6000, 4395, true}};

// Points of the window's inside where a colour of the design shows, for checking the drawing.
struct ColourSample {
    int x, y;
    uint32_t colour;
};
inline constexpr std::array kColourSamples = {
    ColourSample{60, 720, kBackColour},        // between the title band and the upper frame
    ColourSample{600, 300, kTitleFillColour},  // inside the title band, left of the logo
    ColourSample{3000, 4395, kLightLineColour},
};

// A control's place in the window's client area, frames resolved.
constexpr Place InWindow(const Control& control) {
    Place place = control.place;
    for (const Control& container : kControls) {
        if (container.id == control.container && control.container != kWindow) {
            place.x += container.place.x;
            place.y += container.place.y;
        }
    }
    return place;
}

}  // namespace splitter::layout

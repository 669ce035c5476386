/*
 * Brings the layout tables of three programs into shapes the script runner can use: sizes and
 * places to compare a real window with, and IDs to find its controls by. The splitter's design is
 * handed out at run time as a DesignedLayout, while the two list windows are types with matching
 * member names, so one template can check either. ControlId is the lookup for names in script
 * commands and searches the tables in a fixed order, because the same name can stand in more than
 * one of them.
 */
#pragma once
// The designed layouts the driver knows, by the name a script gives them.

#include <optional>
#include <span>
#include <string>

#include "builder/win32/ombrix_layout.h"
#include "capture/frm_main.h"
#include "capture/frm_shot.h"
#include "capture/win32/tovrin_layout.h"
#include "splitter/win32/splitter_layout.h"

namespace e2e {

// Borrows the caption and both tables and owns none of them, so they must outlive it.
struct DesignedLayout {
    const wchar_t* caption;
    int windowWidth, windowHeight;  // twips, the window's inside
    std::span<const splitter::layout::Control> controls;
    std::span<const splitter::layout::ColourSample> colours;
};

// Answers for the splitter alone. Journey::CheckLayout deals with "ombrix" and "tovrin" before it
// asks here, and any other name gives nothing, which it reports as an unknown layout.
inline std::optional<DesignedLayout> FindLayout(const std::wstring& name) {
    namespace sl = splitter::layout;
    if (name == L"splitter")
        return DesignedLayout{sl::kCaption, sl::kWindowWidth, sl::kWindowHeight, sl::kControls,
                              sl::kColourSamples};
    return std::nullopt;
}

// The two list windows' designs, for one check of both.
struct OmbrixLayout {
    using Kind = builder::win32::Kind;
    // CheckListWindowLayout reads these members by name, so a member renamed or added here needs
    // the same change in TovrinLayout.
    static constexpr const wchar_t* kCaption = builder::win32::kCaption;
    static constexpr int32_t kClientWidth = builder::win32::kClientWidth;
    static constexpr int32_t kClientHeight = builder::win32::kClientHeight;
    static constexpr int32_t kStatusHeight = builder::win32::kStatusHeight;
    static constexpr int kLvwFiles = builder::win32::kLvwFiles;
    static constexpr int kStbMain = builder::win32::kStbMain;
    static constexpr int kPbrMain = builder::win32::kPbrMain;
    // A reference rather than a pointer keeps the table's own type, so a range-based for can walk
    // it and nothing is copied.
    static constexpr const auto& kControls = builder::win32::kControls;
    static constexpr const auto& kColumns = builder::win32::kColumns;
    static constexpr const auto& kProgress = builder::win32::kProgress;
};

// Must offer the same member names as OmbrixLayout. The caption comes from the capture namespace
// itself, the rest from capture::win32.
struct TovrinLayout {
    using Kind = capture::win32::Kind;
    static constexpr const wchar_t* kCaption = capture::kMainCaption;
    static constexpr int32_t kClientWidth = capture::win32::kClientWidth;
    static constexpr int32_t kClientHeight = capture::win32::kClientHeight;
    static constexpr int32_t kStatusHeight = capture::win32::kStatusHeight;
    static constexpr int kLvwFiles = capture::win32::kLvwFiles;
    static constexpr int kStbMain = capture::win32::kStbMain;
    static constexpr int kPbrMain = capture::win32::kPbrMain;
    static constexpr const auto& kControls = capture::win32::kControls;
    static constexpr const auto& kColumns = capture::win32::kColumns;
    static constexpr const auto& kProgress = capture::win32::kProgress;
};

// A control of the capture program's main window by its designed name. Its names repeat the
// builder's, so the window's caption tells the two apart.
inline std::optional<int> TovrinControlId(const std::wstring& name) {
    namespace tl = capture::win32;
    // Names must match exactly, upper and lower case included. A name missing here gives nothing,
    // and ControlId then goes on to its other tables.
    const struct {
        const wchar_t* name;
        int id;
    } tovrin[] = {{L"txtDir", tl::kTxtDir},
                  {L"cmdDir", tl::kCmdDir},
                  {L"lvwFiles", tl::kLvwFiles},
                  {L"txtInput", tl::kTxtInput},
                  {L"cmdBrowseInput", tl::kCmdBrowseInput},
                  {L"txtShotStart", tl::kTxtShotStart},
                  {L"txtShotEnd", tl::kTxtShotEnd},
                  {L"txtInterval", tl::kTxtInterval},
                  {L"cmdAddFile", tl::kCmdAddFile},
                  {L"cmdClear", tl::kCmdClear},
                  {L"cmdStart", tl::kCmdStart},
                  {L"cmdOpenDir", tl::kCmdOpenDir},
                  {L"stbMain", tl::kStbMain},
                  {L"pbrMain", tl::kPbrMain},
                  {L"swfShot", tl::kSwfShot},
                  {L"sldShot", tl::kSldShot},
                  {L"tbrShot", tl::kTbrShot}};
    for (const auto& control : tovrin) {
        if (name == control.name) return control.id;
    }
    return std::nullopt;
}

// A control's ID by its designed name in the layout of the window captioned `caption`, or in any
// known layout, or a number as it stands.
inline std::optional<int> ControlId(const std::wstring& name, const std::wstring& caption = L"") {
    // Both windows of the capture program try its own table first. With the main window's caption
    // "cmdStart" gives tl::kCmdStart; without it the search goes on to the splitter's table and
    // then to the builder's, which has a cmdStart of its own.
    if (caption == capture::kMainCaption || caption == capture::kShotCaption) {
        if (const auto id = TovrinControlId(name)) return id;
    }
    // Comes before the builder's table, so the splitter's ID wins if both hold a name.
    for (const auto& control : splitter::layout::kControls) {
        if (name == control.name) return control.id;
    }
    namespace ol = builder::win32;
    const struct {
        const wchar_t* name;
        int id;
    } ombrix[] = {{L"txtDir", ol::kTxtDir},
                  {L"cmdDir", ol::kCmdDir},
                  {L"lvwFiles", ol::kLvwFiles},
                  {L"txtInput", ol::kTxtInput},
                  {L"cmdBrowseInput", ol::kCmdBrowseInput},
                  {L"txtOutput", ol::kTxtOutput},
                  {L"cmdBrowseOutput", ol::kCmdBrowseOutput},
                  {L"chkDel", ol::kChkDel},
                  {L"cmdAddFile", ol::kCmdAddFile},
                  {L"cmdClear", ol::kCmdClear},
                  {L"cmdStart", ol::kCmdStart},
                  {L"cmdOpen", ol::kCmdOpen},
                  {L"cmdSet", ol::kCmdSet},
                  {L"stbMain", ol::kStbMain},
                  {L"pbrMain", ol::kPbrMain}};
    for (const auto& control : ombrix) {
        if (name == control.name) return control.id;
    }
    // Only a name found in no table is tried as a number. Base 0 lets the prefix choose the
    // notation: "12" is 12, "0x10" is 16 and "010" is 8.
    try {
        size_t used = 0;
        const int id = std::stoi(name, &used, 0);
        // stoi stops at the first character it cannot use, so the whole name must have been read:
        // "12ab" uses 2 of 4 characters and is refused. A name with no number at all throws and
        // ends as nothing too.
        if (used == name.size()) return id;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace e2e

#pragma once
// A list window as designed: every control's id, kind, text and place in twips, the list's columns,
// and the status and progress bars along the bottom. The builder's and the capture program's main
// windows are made from such a design, and the journeys check them against it.

#include <cstdint>
#include <span>

namespace controls {

enum class ControlKind {
    Picture,         // the program's icon
    Label,           // of a fixed size
    AutoSizedLabel,  // as large as its text
    Edit,
    Button,
    CheckBox,
    List,        // a report with a check box on every row
    HiddenBox,   // a picture box the user never sees
};

struct DesignedControl {
    int id;
    ControlKind kind;
    const wchar_t* text;
    int32_t left, top, width, height;  // twips; an auto-sized label takes its text's size
};

struct DesignedColumn {
    const wchar_t* header;
    int32_t width;  // twips
    bool rightAligned = false;
};

struct DesignedLayout {
    const wchar_t* caption;
    int32_t clientWidth, clientHeight;  // twips
    std::span<const DesignedControl> controls;
    int listId;
    std::span<const DesignedColumn> columns;
    int statusId;
    int32_t statusHeight;  // twips, along the bottom edge
    DesignedControl progress;  // over the right part of the status bar
};

}  // namespace controls

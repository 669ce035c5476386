#pragma once
// Reading common controls that live in another process: list view rows and status bar panels
// keep their texts in their own process, so the question and the answer travel through a block
// of that process's memory.

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

int ListRowCount(HWND list);
// Row and column from 0; nothing when the other process cannot be reached.
std::optional<std::wstring> ListText(HWND list, int row, int column);
bool ListChecked(HWND list, int row);
// Selects row `row` (from 0) as a click on it does.
bool SelectListRow(HWND list, int row);
// Where the text of row `row` (from 0) stands in the first column, in the list's client
// coordinates; nothing when the row is not shown or the other process cannot be reached.
std::optional<RECT> ListRowLabel(HWND list, int row);
// Panel from 0.
std::optional<std::wstring> StatusText(HWND bar, int panel);

}  // namespace e2e

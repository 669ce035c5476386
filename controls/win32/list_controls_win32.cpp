/*
 * Carries out the list, status bar, progress bar, check box and edit box interfaces by sending
 * messages to windows attached beforehand. The controls hold the texts and states; besides the
 * handles, the sole state kept here is the flag raised during Select. Rows and panels count from 1
 * for callers and from 0 in the messages, so one is taken off on the way in and added to returned
 * rows, where 0 means no row. Columns are passed on unchanged, 0 being the row's own text.
 */
#include "controls/win32/list_controls_win32.h"

#include <commctrl.h>

#include <vector>

namespace controls {

namespace {

// List view texts can be longer than any fixed buffer: grow until the text fits.
std::wstring ItemText(HWND list, int index, int column) {
    std::vector<wchar_t> buffer(260);
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const auto copied = static_cast<size_t>(SendMessageW(
            list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
        // A copy that fills the buffer may have been cut, so just a shorter one counts as whole:
        // 259 characters in 260 lead to another try with 520.
        if (copied + 1 < buffer.size()) return std::wstring(buffer.data(), copied);
        // The growth stops at 1,064,960 characters, twelve doublings of 260, and what arrived by
        // then is returned.
        if (buffer.size() > 1 << 20) return std::wstring(buffer.data(), copied);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

int ListViewWindow::AddRow(const std::wstring& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = Count();
    item.pszText = const_cast<wchar_t*>(text.c_str());
    const auto index = SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The control answers -1 on failure, which becomes 0; index 3 becomes row 4.
    return index < 0 ? 0 : static_cast<int>(index) + 1;
}

int ListViewWindow::Count() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ListViewWindow::SubItem(int row, int column) const {
    if (row < 1 || row > Count()) return {};
    return ItemText(list_, row - 1, column);
}

void ListViewWindow::SetSubItem(int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
}

bool ListViewWindow::Checked(int row) const {
    const auto state =
        SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row - 1), LVIS_STATEIMAGEMASK);
    // The check box is a state image whose number sits in bits 12 to 15: 1 is clear and 2 is
    // checked, so 0x2000 gives 2.
    return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void ListViewWindow::SetChecked(int row, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    // The row must be 1 or more: row 0 would send index -1, which sets the state of every item.
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
}

void ListViewWindow::Select(int row) {
    // The list notifies its parent while SendMessageW is still running, so the flag is up during
    // the notifications this call causes.
    selectingFromCode_ = true;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
    SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), FALSE);
    selectingFromCode_ = false;
}

int ListViewWindow::Selected() const {
    const auto index = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    return index < 0 ? 0 : static_cast<int>(index) + 1;
}

void ListViewWindow::Clear() {
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
}

void StatusBarWindow::SetPanelText(int panel, const std::wstring& text) {
    SendMessageW(bar_, SB_SETTEXTW, static_cast<WPARAM>(panel - 1),
                 reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring StatusBarWindow::PanelText(int panel) const {
    const auto length =
        LOWORD(SendMessageW(bar_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel - 1), 0));
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(bar_, SB_GETTEXTW, static_cast<WPARAM>(panel - 1),
                 reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data());
}

void ProgressBarWindow::SetMax(int max) {
    SendMessageW(bar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(max));
}

int ProgressBarWindow::Max() const {
    return static_cast<int>(SendMessageW(bar_, PBM_GETRANGE, FALSE, 0));
}

void ProgressBarWindow::SetValue(int value) {
    // A position outside the range is moved to its nearest end, so the maximum has to be set
    // first.
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

int ProgressBarWindow::Value() const {
    return static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0));
}

bool CheckBoxWindow::Checked() const {
    // The third state, BST_INDETERMINATE, counts as checked.
    return SendMessageW(box_, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
}

void CheckBoxWindow::SetChecked(bool checked) {
    SendMessageW(box_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::wstring EditBoxWindow::Text() const {
    const int length = GetWindowTextLengthW(edit_);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    // The length may be reported too large, so the count actually copied decides the text.
    const int copied = GetWindowTextW(edit_, buffer.data(), length + 1);
    return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

}  // namespace controls

/*
 * Asks list views and status bars of another process for their contents. Plain numbers can go
 * straight into a message, but a message that carries a pointer needs an address valid in the
 * control's own process. For those a RemoteBlock is allocated there, filled with the question,
 * named in the message and read back afterwards. SendMessageW returns only once the control has
 * answered, so the block can be read at once and freed when the function ends.
 */
#include "remote_controls.h"

#include <commctrl.h>

#include <vector>

namespace e2e {

namespace {

constexpr size_t kTextChars = 2048;

// A block of memory in the process that owns `window`, freed with it.
class RemoteBlock {
  public:
    // A failure to open the process or to allocate leaves at_ null, so callers must ask Ready()
    // before they use the block.
    RemoteBlock(HWND window, size_t bytes) : bytes_(bytes) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(
            PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
            FALSE, processId);
        if (process_) {
            at_ =
                VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        }
    }
    ~RemoteBlock() {
        if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool Ready() const { return at_ != nullptr; }
    char* At(size_t offset) const { return static_cast<char*>(at_) + offset; }
    bool Put(size_t offset, const void* data, size_t size) const {
        return WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
    }
    bool Get(size_t offset, void* data, size_t size) const {
        return ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
    }
    // Reads one character fewer than the local buffer holds, so the last one stays zero and the
    // text always ends. What follows the first zero is dropped.
    std::optional<std::wstring> Text(size_t offset) const {
        std::vector<wchar_t> text(kTextChars + 1, L'\0');
        if (!ReadProcessMemory(process_, At(offset), text.data(), kTextChars * sizeof(wchar_t),
                               nullptr))
            return std::nullopt;
        return std::wstring(text.data());
    }

  private:
    HANDLE process_ = nullptr;
    void* at_ = nullptr;
    size_t bytes_;
};

}  // namespace

int ListRowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::optional<std::wstring> ListText(HWND list, int row, int column) {
    RemoteBlock block(list, sizeof(LVITEMW) + (kTextChars + 1) * sizeof(wchar_t));
    if (!block.Ready()) return std::nullopt;
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = static_cast<int>(kTextChars);
    // The block holds the LVITEMW first and the text right behind it. pszText must be the address
    // in the other process, not one of ours.
    item.pszText = reinterpret_cast<LPWSTR>(block.At(sizeof(LVITEMW)));
    // An empty text is put there first, so a control that writes nothing reads as empty.
    const wchar_t nothing = L'\0';
    if (!block.Put(0, &item, sizeof(item)) ||
        !block.Put(sizeof(LVITEMW), &nothing, sizeof(nothing)))
        return std::nullopt;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(block.At(0)));
    return block.Text(sizeof(LVITEMW));
}

bool ListChecked(HWND list, int row) {
    const auto state =
        SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image index sits in bits 12 to 15, and check boxes use 1 for clear and 2 for
    // ticked: 0x2000 >> 12 is 2, so checked.
    return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool SelectListRow(HWND list, int row) {
    RemoteBlock block(list, sizeof(LVITEMW));
    if (!block.Ready()) return false;
    LVITEMW item{};
    // stateMask names the bits to change and state gives their new values; both are needed for the
    // row to become selected and focused.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!block.Put(0, &item, sizeof(item))) return false;
    return SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(block.At(0))) != FALSE;
}

std::optional<RECT> ListRowLabel(HWND list, int row) {
    RemoteBlock block(list, sizeof(RECT));
    if (!block.Ready()) return std::nullopt;
    RECT area{};
    // The RECT serves both ways: its left field says which part of the row is asked for, then the
    // answer overwrites it.
    area.left = LVIR_LABEL;
    if (!block.Put(0, &area, sizeof(area)) ||
        !SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(block.At(0))) ||
        !block.Get(0, &area, sizeof(area)))
        return std::nullopt;
    return area;
}

std::optional<std::wstring> StatusText(HWND bar, int panel) {
    RemoteBlock block(bar, (kTextChars + 1) * sizeof(wchar_t));
    if (!block.Ready()) return std::nullopt;
    const wchar_t nothing = L'\0';
    if (!block.Put(0, &nothing, sizeof(nothing))) return std::nullopt;
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel),
                 reinterpret_cast<LPARAM>(block.At(0)));
    return block.Text(0);
}

}  // namespace e2e

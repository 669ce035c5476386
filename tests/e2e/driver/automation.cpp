/*
 * Drives another program's windows from outside: it starts or follows a process, polls for
 * windows, reads their text and pixels, clicks, types and saves pictures. Program owns the process
 * handles, and process ids are what the searches for top-level windows filter on. Window waits
 * take a point in time rather than a duration, so several steps can share one limit. Failures come
 * back as null, false or an empty optional, with a reason text where the function takes one.
 */
#include "automation.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace e2e {

namespace {

// A dialog that has an item with this id is taken for a message box, and the item's text is the
// message.
constexpr int kMessageTextId = 0xFFFF;
constexpr int kExplorerFileNameBox = 0x47C;  // the combo box of the Explorer-style dialog
constexpr int kOldStyleFileNameBox = 0x480;  // the edit box of the old-style dialog

// The pixels of a device context's area, top row first, as 0x00RRGGBB.
std::vector<uint32_t> Pixels(HDC source, int width, int height) {
    const HDC memory = CreateCompatibleDC(source);
    const HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // first.
    SelectObject(memory, old);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    // A negative height asks for the top row first; a positive one would give the rows bottom up.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // An incomplete read gives an empty result, which IconOf reports as Unknown.
    if (GetDIBits(memory, bitmap, 0, height, pixels.data(), &format, DIB_RGB_COLORS) != height)
        pixels.clear();
    DeleteObject(bitmap);
    DeleteDC(memory);
    // The fourth byte of a 32-bit BI_RGB pixel carries no colour and may hold anything; left in,
    // it would make equal colours compare as different.
    for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
    return pixels;
}

// How `icon` looks drawn on `background` in an area of the given size, as a static control
// draws it: at the top left, at its own size.
std::vector<uint32_t> DrawnIcon(HICON icon, uint32_t background, int width, int height) {
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // The pixels hold red in the high byte while a COLORREF holds it in the low one, so the colour
    // is taken apart and rebuilt: 0x00F0E0D0 becomes RGB(0xF0, 0xE0, 0xD0).
    const HBRUSH fill = CreateSolidBrush(
        RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
    const RECT area{0, 0, width, height};
    FillRect(memory, &area, fill);
    DeleteObject(fill);
    // Zero for width and height, without DI_DEFAULTSIZE, makes DrawIconEx use the icon's actual
    // size.
    DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    SelectObject(memory, old);
    DeleteDC(memory);
    // A bitmap can be selected into one device context at a time, so it had to leave the first
    // before this one can take it for reading.
    const HDC drawn = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(drawn, bitmap);
    std::vector<uint32_t> pixels = Pixels(drawn, width, height);
    SelectObject(drawn, previous);
    DeleteDC(drawn);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Which standard icon a message box shows, told by its pixels: an icon handle belongs to the
// process that loaded it, so handles cannot be compared across processes.
BoxIcon IconOf(HWND messageBox) {
    HWND iconControl = nullptr;
    for (HWND child = GetWindow(messageBox, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // The control type is a number in the low style bits, not a single flag, so it is masked
        // out and compared as a whole.
        if (ClassName(child) == L"Static" &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            iconControl = child;
            break;
        }
    }
    // None is a final answer, while Unknown makes WaitForMessageBox look again.
    if (!iconControl || !IsWindowVisible(iconControl)) return BoxIcon::None;
    RECT area{};
    GetClientRect(iconControl, &area);
    if (area.right <= 0 || area.bottom <= 0) return BoxIcon::None;
    // Read through the box's own device context: it holds what the box has painted.
    POINT corner{0, 0};
    // Turns the control's top left corner into the box's client coordinates, the ones its device
    // context uses.
    MapWindowPoints(iconControl, messageBox, &corner, 1);
    const HDC boxDc = GetDC(messageBox);
    const HDC memory = CreateCompatibleDC(boxDc);
    const HBITMAP copy = CreateCompatibleBitmap(boxDc, area.right, area.bottom);
    const HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, area.right, area.bottom, boxDc, corner.x, corner.y, SRCCOPY);
    const std::vector<uint32_t> shown = Pixels(memory, area.right, area.bottom);
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(messageBox, boxDc);
    if (shown.empty()) return BoxIcon::Unknown;

    struct Known {
        LPCWSTR resource;
        BoxIcon icon;
    };
    const Known known[] = {{IDI_EXCLAMATION, BoxIcon::Exclamation},
                           {IDI_HAND, BoxIcon::Stop},
                           {IDI_ASTERISK, BoxIcon::Information},
                           {IDI_QUESTION, BoxIcon::Question}};
    BoxIcon best = BoxIcon::Unknown;
    // This is the first count that no longer passes. A 32 x 32 icon has 1024 pixels, giving 52, so
    // up to 51 may differ; after a match the bar drops to that match's count.
    size_t fewest = shown.size() / 20 + 1;  // a match may differ in a few edge pixels at most
    for (const Known& k : known) {
        // The first pixel shown stands for the box's background, which relies on the icon being
        // transparent in its top left corner.
        const std::vector<uint32_t> drawn =
            DrawnIcon(LoadIconW(nullptr, k.resource), shown[0], area.right, area.bottom);
        // A failed read leaves this empty, and comparing it would run past its end.
        if (drawn.size() != shown.size()) continue;
        size_t differing = 0;
        for (size_t i = 0; i < shown.size(); ++i) differing += drawn[i] != shown[i];
        if (differing < fewest) {
            fewest = differing;
            best = k.icon;
        }
    }
    return best;
}

// Writes the lowest byte first, as BMP headers need: 54 in four bytes becomes 36 00 00 00 in
// hexadecimal.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::optional<Program> Program::Start(const std::wstring& path, const std::wstring& arguments,
                                      std::wstring& reason) {
    // The quotes keep a path with blanks together as the first argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
        reason = L"cannot start " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
        return std::nullopt;
    }
    // Both handles now belong to the Program, whose destructor closes them.
    return Program(started.hProcess, started.hThread, started.dwProcessId);
}

std::optional<Program> Program::Attach(DWORD processId, std::wstring& reason) {
    // Each right serves one method: SYNCHRONIZE lets WaitForExit wait, the query right lets it
    // read the exit code, and the terminate right is for Kill.
    const HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
    if (!process) {
        reason = L"cannot follow process " + std::to_wstring(processId) + L" (error " +
                 std::to_wstring(GetLastError()) + L")";
        return std::nullopt;
    }
    return Program(process, nullptr, processId);
}

Program::Program(Program&& other) noexcept
    : process_(other.process_), thread_(other.thread_), processId_(other.processId_) {
    // The source gives up its handles; otherwise both destructors would close the same ones.
    other.process_ = other.thread_ = nullptr;
}

Program::~Program() {
    if (thread_) CloseHandle(thread_);
    if (process_) CloseHandle(process_);
}

std::optional<DWORD> Program::WaitForExit(std::chrono::milliseconds timeout) const {
    // The exit code is read only after the process has ended, because a running one reports
    // STILL_ACTIVE, which looks like an ordinary code.
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

void Program::Kill() const {
    // The process ends with exit code 1, but this call can return before it is gone; WaitForExit
    // tells when it is.
    TerminateProcess(process_, 1);
}

namespace {

// The first visible top-level window titled `caption` whose process `wanted` accepts, waiting for
// one until `deadline`.
template <class Wanted>
HWND WaitForVisibleWindow(const std::wstring& caption, Clock::time_point deadline, Wanted wanted) {
    for (;;) {
        HWND candidate = nullptr;
        // Passing the previous match back in continues the search behind it, so a window of the
        // wrong process does not hide a later one with the same caption.
        while ((candidate = FindWindowExW(nullptr, candidate, nullptr, caption.c_str())) !=
               nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(candidate, &owner);
            if (wanted(owner) && IsWindowVisible(candidate)) return candidate;
        }
        // Tested after a full search, so even a deadline already past gets one look.
        if (Clock::now() >= deadline) return nullptr;
        Sleep(20);
    }
}

}  // namespace

HWND WaitForTopWindow(DWORD processId, const std::wstring& caption, Clock::time_point deadline) {
    // A window left behind by an earlier run must not stand in for this one.
    return WaitForVisibleWindow(caption, deadline, [&](DWORD owner) { return owner == processId; });
}

HWND WaitForLaunchedWindow(DWORD launcher, const std::wstring& caption,
                           Clock::time_point deadline) {
    // The new process's id is not known here, so the launcher and this driver are ruled out and
    // any other owner is accepted.
    const DWORD self = GetCurrentProcessId();
    return WaitForVisibleWindow(caption, deadline,
                                [&](DWORD owner) { return owner != launcher && owner != self; });
}

std::wstring WindowText(HWND window) {
    // The messages are sent directly because GetWindowText does not fetch the text of a control in
    // another process.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One more than the length, since WM_GETTEXT counts the terminating NUL in the buffer size.
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // Uses the count actually copied, as the text may have changed between the two messages.
    return std::wstring(text.data(), static_cast<size_t>(copied));
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

void ClickAt(HWND window, POINT point) {
    // The point arrives in client coordinates, but the cursor is placed in screen coordinates.
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    INPUT presses[2]{};
    presses[0].type = presses[1].type = INPUT_MOUSE;
    presses[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    presses[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // The presses carry no position and land on whatever is under the cursor, so the window must
    // be visible and uncovered at that point.
    SendInput(2, presses, sizeof(INPUT));
}

void PostClick(HWND button) {
    // Posted, not sent: if the click opens a modal dialog, a sent message would not return until
    // that dialog closed.
    PostMessageW(button, BM_CLICK, 0, 0);
}

const wchar_t* IconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None:
            return L"none";
        case BoxIcon::Information:
            return L"information";
        case BoxIcon::Exclamation:
            return L"exclamation";
        case BoxIcon::Stop:
            return L"stop";
        case BoxIcon::Question:
            return L"question";
        case BoxIcon::Unknown:
            break;
    }
    return L"unknown";
}

std::optional<MessageBoxSeen> WaitForMessageBox(HWND owner, Clock::time_point deadline) {
    const HWND box = WaitForOwnedDialog(
        owner, deadline, [](HWND dialog) { return GetDlgItem(dialog, kMessageTextId) != nullptr; });
    if (!box) return std::nullopt;
    // The box may not have painted its icon yet when it first shows.
    BoxIcon icon = IconOf(box);
    // Looks again up to 50 times, 20 ms apart, so about a second can be added after the deadline;
    // an icon still not matched is reported as Unknown.
    for (int tries = 0; icon == BoxIcon::Unknown && tries < 50; ++tries) {
        Sleep(20);
        icon = IconOf(box);
    }
    return MessageBoxSeen{box, WindowText(box), WindowText(GetDlgItem(box, kMessageTextId)), icon};
}

bool PressAndWaitGone(HWND dialog, int buttonId, Clock::time_point deadline) {
    const HWND button = GetDlgItem(dialog, buttonId);
    if (!button) return false;
    PostClick(button);
    // A hidden dialog counts as gone as well, even if its window has not been destroyed yet.
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
        if (Clock::now() >= deadline) return false;
        Sleep(20);
    }
    return true;
}

HWND WaitForFileDialog(HWND owner, Clock::time_point deadline) {
    return WaitForOwnedDialog(owner, deadline, [](HWND dialog) {
        return GetDlgItem(dialog, kExplorerFileNameBox) || GetDlgItem(dialog, kOldStyleFileNameBox);
    });
}

bool TypeFileName(HWND dialog, const std::wstring& name) {
    HWND box = GetDlgItem(dialog, kExplorerFileNameBox);
    if (!box) box = GetDlgItem(dialog, kOldStyleFileNameBox);
    if (!box) return false;
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Reading the text back catches a box that shortened or refused the name. Nothing is confirmed
    // yet; the caller still has to press the button.
    return WindowText(box) == name;
}

bool SaveWindowPicture(HWND window, const std::wstring& path, std::wstring& reason) {
    // A window that has only just appeared may not have painted yet: have it paint everything
    // now, and wait until it has handled what is queued before its pixels are read.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR ignored = 0;
    // A window that hangs holds this up for five seconds at most, and the picture is then taken
    // regardless.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) {
        reason = L"the window has no area";
        return false;
    }
    // Unlike GetDC, this covers the title bar and frame too, which matches the size taken from
    // GetWindowRect.
    const HDC source = GetWindowDC(window);
    const HDC memory = CreateCompatibleDC(source);
    const HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and takes 304.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    // A failed copy counts as 0 rows, so both kinds of failure meet in the one check that follows
    // the clean-up.
    const int rows =
        copied ? GetDIBits(memory, bitmap, 0, height, pixels.data(), &format, DIB_RGB_COLORS) : 0;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    if (rows != height) {
        reason = L"cannot copy the window's pixels";
        return false;
    }

    std::vector<uint8_t> file;
    // The file header takes 14 bytes and the info header 40, so the pixels start at offset 54.
    constexpr uint32_t kHeaders = 14 + 40;
    file.push_back('B');
    file.push_back('M');
    // The size of the whole file: 100 x 50 pixels make 50 rows of 300 bytes, 15054 with the
    // headers.
    PutLittleEndian(file, kHeaders + static_cast<uint32_t>(pixels.size()), 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, kHeaders, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, static_cast<uint32_t>(width), 4);
    PutLittleEndian(file, static_cast<uint32_t>(height), 4);
    // From here the order and widths are fixed by the info header: one plane, 24 bits a pixel, no
    // compression, then the size of the pixel data.
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 24, 2);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, static_cast<uint32_t>(pixels.size()), 4);
    PutLittleEndian(file, 3780, 4);  // 96 dots per inch, in dots per metre
    PutLittleEndian(file, 3780, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 0, 4);
    file.insert(file.end(), pixels.begin(), pixels.end());

    // Going through a filesystem path keeps names with characters outside the system code page
    // intact.
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // A stream that failed to open or to write stays in its failed state, so this one check covers
    // opening, writing and flushing.
    if (!out.flush()) {
        reason = L"cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace e2e

#pragma once
// Driving a running Windows program from another process, the way a user would: find its window
// and controls, type, click, answer its message boxes and file dialogs, and take its picture.
// Every wait polls with a deadline, so a journey that goes wrong fails instead of hanging.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace e2e {

using Clock = std::chrono::steady_clock;

// A started program; closes its handles when done.
class Program {
  public:
    // Starts `path` with `arguments` (already quoted as the program expects them).
    static std::optional<Program> Start(const std::wstring& path, const std::wstring& arguments,
                                        std::wstring& reason);
    // A program that some other program started, known by its process id.
    static std::optional<Program> Attach(DWORD processId, std::wstring& reason);
    Program(Program&& other) noexcept;
    Program& operator=(Program&&) = delete;
    Program(const Program&) = delete;
    ~Program();

    DWORD Id() const { return processId_; }
    // The exit code once the program has ended within `timeout`, else nothing.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;
    void Kill() const;

  private:
    Program(HANDLE process, HANDLE thread, DWORD processId)
        : process_(process), thread_(thread), processId_(processId) {}
    HANDLE process_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD processId_ = 0;
};

// The program's visible top-level window with this caption, once it appears.
HWND WaitForTopWindow(DWORD processId, const std::wstring& caption, Clock::time_point deadline);
// A visible top-level window with this caption of a program other than `launcher` and this
// driver: one that `launcher` started.
HWND WaitForLaunchedWindow(DWORD launcher, const std::wstring& caption, Clock::time_point deadline);

// A dialog (class #32770) owned by `owner` that satisfies `accept`, once it appears.
template <typename Accept>
HWND WaitForOwnedDialog(HWND owner, Clock::time_point deadline, Accept accept);

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);

// Clicks a button. Posted, so a click that opens a modal window returns at once.
void PostClick(HWND button);
// Moves the mouse to `point` of `window`'s client area and clicks its left button there, as a
// user's hand does: the input reaches whatever window is under the pointer.
void ClickAt(HWND window, POINT point);

enum class BoxIcon { None, Information, Exclamation, Stop, Question, Unknown };
const wchar_t* IconName(BoxIcon icon);

struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
    BoxIcon icon = BoxIcon::Unknown;
};

// The next message box of `owner`, read but left open.
std::optional<MessageBoxSeen> WaitForMessageBox(HWND owner, Clock::time_point deadline);
// Presses a dialog's button and waits for the dialog to go.
bool PressAndWaitGone(HWND dialog, int buttonId, Clock::time_point deadline);

// The next open or save dialog of `owner`.
HWND WaitForFileDialog(HWND owner, Clock::time_point deadline);
// Types `name` into the dialog's file-name box; false when the dialog has none.
bool TypeFileName(HWND dialog, const std::wstring& name);

// Saves the whole window, frame included, as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::wstring& path, std::wstring& reason);

// --- template definition

template <typename Accept>
HWND WaitForOwnedDialog(HWND owner, Clock::time_point deadline, Accept accept) {
    for (;;) {
        HWND candidate = nullptr;
        while ((candidate = FindWindowExW(nullptr, candidate, L"#32770", nullptr)) != nullptr) {
            if (GetWindow(candidate, GW_OWNER) == owner && IsWindowVisible(candidate) &&
                accept(candidate))
                return candidate;
        }
        if (Clock::now() >= deadline) return nullptr;
        Sleep(20);
    }
}

}  // namespace e2e

// soak_probe CAPTION: one line about the program whose top-level window has the caption CAPTION:
//   working_set_kb=N private_kb=N gdi_objects=N user_objects=N handles=N windows=N
// A count the system does not give is written as "n/a(ERROR)", with the error it reported (Wine
// gives no GDI and USER counts); windows, the windows the process owns, top-level and child, is
// counted here and stands for its USER objects where the system gives none.
// Exit code 0 when the window was found and its process could be opened, 1 otherwise.

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

std::wstring CountText(DWORD count, bool known, DWORD error) {
    if (known) return std::to_wstring(count);
    return L"n/a(" + std::to_wstring(error) + L")";
}

// GetGuiResources gives 0 both for a process without objects and on failure: only the error
// tells them apart.
std::wstring GuiCount(HANDLE process, DWORD which) {
    SetLastError(ERROR_SUCCESS);
    const DWORD count = GetGuiResources(process, which);
    const DWORD error = GetLastError();
    return CountText(count, count != 0 || error == ERROR_SUCCESS, error);
}

struct WindowCount {
    DWORD process;
    int windows;
};

BOOL CALLBACK CountChild(HWND, LPARAM data) {
    ++reinterpret_cast<WindowCount*>(data)->windows;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
    auto* count = reinterpret_cast<WindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == count->process) {
        ++count->windows;
        EnumChildWindows(window, CountChild, data);
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: soak_probe CAPTION\n");
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fwprintf(stderr, L"soak_probe: no window is called %ls\n", argv[1]);
        return 1;
    }
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) {
        std::fwprintf(stderr, L"soak_probe: cannot open process %lu (error %lu)\n", id,
                      GetLastError());
        return 1;
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    const bool measured = GetProcessMemoryInfo(process, &memory, sizeof memory) != 0;
    const DWORD memoryError = measured ? 0 : GetLastError();
    DWORD handles = 0;
    const bool counted = GetProcessHandleCount(process, &handles) != 0;
    const DWORD handleError = counted ? 0 : GetLastError();
    WindowCount windows{id, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    std::wprintf(
        L"working_set_kb=%ls private_kb=%ls gdi_objects=%ls user_objects=%ls handles=%ls "
        L"windows=%d\n",
        CountText(static_cast<DWORD>(memory.WorkingSetSize / 1024), measured, memoryError).c_str(),
        CountText(static_cast<DWORD>(memory.PagefileUsage / 1024), measured, memoryError).c_str(),
        GuiCount(process, GR_GDIOBJECTS).c_str(), GuiCount(process, GR_USEROBJECTS).c_str(),
        CountText(handles, counted, handleError).c_str(), windows.windows);
    CloseHandle(process);
    return 0;
}

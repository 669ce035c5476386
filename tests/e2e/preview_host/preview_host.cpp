// Stands in for the display settings dialog: a small window whose handle is handed to the player
// with /p, as Windows does for the miniature preview.
//
//   preview_host PLAYER.scr FOLDER
//
// First a probe: this program starts itself as another process that fills the host with a red
// child window, so the runner can tell whether this display shows child windows of another
// process at all. Then the player: it must put its window inside the host, fill the client area,
// paint it and end after the host is gone. At each of the two moments the host writes
// FOLDER\<probe|player>.ready holding the client area's place on the screen ("X Y WIDTH HEIGHT")
// and waits for FOLDER\<probe|player>.taken, written by the runner once it has its picture.
//
// Prints what it saw; exit code 0 when the player behaved.
//
//   preview_host --probe HOST       the probe's own process: a red child window filling HOST

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kHostWidth = 152;  // the miniature monitor of the display settings
constexpr int kHostHeight = 112;
constexpr DWORD kAppearMs = 60000;
constexpr DWORD kSettleMs = 3000;
constexpr DWORD kPictureMs = 60000;
constexpr DWORD kExitMs = 30000;
constexpr UINT_PTR kHostCheckTimer = 1;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles messages for `ms` milliseconds or until `done` says so.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (GetTickCount() - start >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

HWND ChildOf(HWND host, DWORD process) {
    for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        if (owner == process && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// A window, or one of its descendants, that still waits for its WM_PAINT.
HWND UnpaintedWithin(HWND window) {
    if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) return window;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND unpainted = UnpaintedWithin(child)) return unpainted;
    }
    return nullptr;
}

// A visible child of `window` that covers exactly `area` (in `host`'s client coordinates).
bool ChildCovers(HWND window, HWND host, const RECT& area) {
    for (HWND inner = GetWindow(window, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT)) {
        RECT placed{};
        GetWindowRect(inner, &placed);
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&placed), 2);
        if (IsWindowVisible(inner) && EqualRect(&placed, &area)) return true;
    }
    return false;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Tells the runner where the host's client area is on the screen and waits until it has taken
// its picture.
bool HandOverForPicture(HWND host, const std::wstring& folder, const wchar_t* moment) {
    RECT area{};
    GetClientRect(host, &area);
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    char place[64];
    const int length = std::snprintf(place, sizeof(place), "%ld %ld %ld %ld\n", origin.x, origin.y,
                                     area.right, area.bottom);
    const std::wstring base = folder + L"\\" + moment;
    HANDLE out = CreateFileW((base + L".ready").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(out, place, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(out);
    return ok && PumpUntil(kPictureMs, [&] { return FileExists(base + L".taken"); });
}

bool StartProcess(const std::wstring& program, const std::wstring& arguments,
                  PROCESS_INFORMATION& started) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &started);
}

bool WaitForExit(const PROCESS_INFORMATION& process) {
    return PumpUntil(kExitMs,
                     [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; });
}

// --- the probe's process

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &paint.rcPaint, red);
            DeleteObject(red);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_TIMER:
            if (!IsWindow(GetParent(window))) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

int RunProbe(HWND host) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW probeClass{};
    probeClass.lpfnWndProc = ProbeProc;
    probeClass.hInstance = instance;
    probeClass.lpszClassName = L"VarnexPreviewProbe";
    RegisterClassW(&probeClass);
    RECT area{};
    GetClientRect(host, &area);
    HWND probe = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"VarnexPreviewProbe", L"", WS_CHILD, 0, 0,
                                 area.right, area.bottom, host, nullptr, instance, nullptr);
    if (!probe) return 1;
    SetTimer(probe, kHostCheckTimer, 200, nullptr);
    ShowWindow(probe, SW_SHOWNA);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

// --- the host

int Probe(HWND host, const std::wstring& self, const std::wstring& folder) {
    PROCESS_INFORMATION probe{};
    if (!StartProcess(self, L"--probe " + std::to_wstring(reinterpret_cast<uintptr_t>(host)),
                      probe)) {
        std::printf("FAILED: cannot start the probe\n");
        return 1;
    }
    int failures = 0;
    HWND child = nullptr;
    if (!PumpUntil(kAppearMs, [&] { return (child = ChildOf(host, probe.dwProcessId)); })) {
        std::printf("FAILED: the probe's window did not appear inside the host\n");
        ++failures;
    } else {
        PumpUntil(kSettleMs / 3, [] { return false; });
        if (!HandOverForPicture(host, folder, L"probe")) {
            std::printf("FAILED: no picture of the probe was taken\n");
            ++failures;
        }
        PostMessageW(child, WM_CLOSE, 0, 0);
    }
    if (!WaitForExit(probe)) TerminateProcess(probe.hProcess, 1);
    CloseHandle(probe.hThread);
    CloseHandle(probe.hProcess);
    return failures;
}

int Preview(HWND host, const std::wstring& player, const std::wstring& folder) {
    PROCESS_INFORMATION started{};
    if (!StartProcess(player, L"/p " + std::to_wstring(reinterpret_cast<uintptr_t>(host)),
                      started)) {
        std::printf("FAILED: cannot start %ls\n", player.c_str());
        return 1;
    }
    int failures = 0;
    HWND child = nullptr;
    if (!PumpUntil(kAppearMs, [&] { return (child = ChildOf(host, started.dwProcessId)); })) {
        std::printf("FAILED: no player window appeared inside the host\n");
        ++failures;
    } else {
        PumpUntil(kSettleMs, [] { return false; });
        RECT inside{}, placed{};
        GetClientRect(host, &inside);
        GetWindowRect(child, &placed);
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&placed), 2);
        std::printf("player window at %ld,%ld size %ldx%ld in a host of %ldx%ld\n", placed.left,
                    placed.top, placed.right - placed.left, placed.bottom - placed.top,
                    inside.right, inside.bottom);
        if (!EqualRect(&placed, &inside)) {
            std::printf("FAILED: the player does not fill the host's client area\n");
            ++failures;
        }
        if (!ChildCovers(child, host, inside)) {
            std::printf("FAILED: no movie window fills the player's window\n");
            ++failures;
        }
        if (HWND unpainted = UnpaintedWithin(child)) {
            std::printf("FAILED: window %p of the player was never painted\n",
                        static_cast<void*>(unpainted));
            ++failures;
        } else {
            std::printf("every window of the player has painted\n");
        }
        if (!HandOverForPicture(host, folder, L"player")) {
            std::printf("FAILED: no picture of the player was taken\n");
            ++failures;
        }
    }

    DestroyWindow(host);
    if (!WaitForExit(started)) {
        std::printf("FAILED: the player still runs after its host window went away\n");
        TerminateProcess(started.hProcess, 1);
        ++failures;
    } else {
        std::printf("the player ended with its host\n");
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--probe") {
        return RunProbe(
            reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(argv[2], nullptr, 10))));
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_host PLAYER.scr FOLDER\n");
        return 2;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = HostProc;
    hostClass.hInstance = instance;
    hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    hostClass.lpszClassName = L"VarnexPreviewHost";
    RegisterClassW(&hostClass);
    RECT outer{0, 0, kHostWidth, kHostHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN;
    AdjustWindowRect(&outer, style, FALSE);
    HWND host = CreateWindowW(L"VarnexPreviewHost", L"preview host", style, 40, 40,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              instance, nullptr);
    if (!host) {
        std::printf("FAILED: cannot create the host window\n");
        return 1;
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);

    int failures = Probe(host, self, argv[2]);
    failures += Preview(host, argv[1], argv[2]);
    return failures == 0 ? 0 : 1;
}

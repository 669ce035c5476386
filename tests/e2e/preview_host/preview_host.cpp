// Stands in for the display settings dialog: a small window whose handle is handed to the player
// with /p, as Windows does for the miniature preview. It waits for the player's window to appear
// inside it, saves a picture of its own client area, then goes away and checks that the player
// ends with it.
//
//   preview_host PLAYER.scr PICTURE.bmp
//
// Prints what it saw; exit code 0 when the player put its window inside the host, filled its client
// area and ended after the host was gone.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kHostWidth = 152;  // the miniature monitor of the display settings
constexpr int kHostHeight = 112;
constexpr DWORD kAppearMs = 60000;
constexpr DWORD kSettleMs = 3000;
constexpr DWORD kExitMs = 30000;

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

HWND PlayerChild(HWND host, DWORD playerProcess) {
    for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(child, &process);
        if (process == playerProcess && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// Copies from the screen rather than from the host's own surface: the player's window belongs to
// another process, and only the screen holds both.
bool SaveClientPicture(HWND window, const std::wstring& path) {
    RECT area{};
    GetClientRect(window, &area);
    const int width = area.right, height = area.bottom;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC source = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, origin.x, origin.y, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<size_t>(stride) * height);
    const int rows = GetDIBits(memory, bitmap, 0, height, pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, source);
    if (rows != height) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof(file), &written, nullptr) &&
              WriteFile(out, &header, sizeof(header), &written, nullptr) &&
              WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_host PLAYER.scr PICTURE.bmp\n");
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

    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\" /p " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(host));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION player{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &player)) {
        std::printf("FAILED: cannot start %ls\n", argv[1]);
        return 1;
    }

    int failures = 0;
    HWND child = nullptr;
    if (!PumpUntil(kAppearMs, [&] { return (child = PlayerChild(host, player.dwProcessId)); })) {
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
        if (placed.left != 0 || placed.top != 0 || placed.right != inside.right ||
            placed.bottom != inside.bottom) {
            std::printf("FAILED: the player does not fill the host's client area\n");
            ++failures;
        }
        if (!SaveClientPicture(host, argv[2])) {
            std::printf("FAILED: cannot save the host's picture\n");
            ++failures;
        }
    }

    DestroyWindow(host);
    if (!PumpUntil(kExitMs,
                   [&] { return WaitForSingleObject(player.hProcess, 0) == WAIT_OBJECT_0; })) {
        std::printf("FAILED: the player still runs after its host window went away\n");
        TerminateProcess(player.hProcess, 1);
        ++failures;
    } else {
        std::printf("the player ended with its host\n");
    }
    CloseHandle(player.hThread);
    CloseHandle(player.hProcess);
    return failures == 0 ? 0 : 1;
}

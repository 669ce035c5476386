// Shows one movie in the Flash control alone, the way the programs host it, and stays until the
// window is closed:
//
//   flash_view MOVIE.swf WIDTHxHEIGHT [--frame N | --play] [--quality high|low]
//
// The window has no frame, so its outside is the control's client area and a picture of the
// window is a picture of the control. Without --play the movie stands on frame N (0 by default),
// as after GotoFrame(N).

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "controls/win32/flash_control_win32.h"
#include "controls/win32/gdi_object.h"

namespace {

constexpr wchar_t kClassName[] = L"VarnexFlashView";
constexpr wchar_t kCaption[] = L"Flash view";
constexpr int kControlId = 100;
constexpr int kWindowLeft = 40;  // clear of the screen's edge, wholly on screen
constexpr int kWindowTop = 40;

// The defaults are what a run with only the movie and its size gets: standing on frame 0 in high
// quality. `play` and `frame` may both be set, but wmain then ignores `frame`.
struct Options {
    std::wstring movie;
    int width = 0;
    int height = 0;
    int frame = 0;
    bool play = false;
    controls::FlashQuality quality = controls::FlashQuality::High;
};

// Takes digits only, so a sign, a blank or an empty text gives nullopt. The limit of six digits
// keeps the result at 999999 or less, so the sum below cannot overflow an int.
std::optional<int> WholeNumber(const std::wstring& text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        // "320" grows as 3, 32, 320.
        value = value * 10 + (c - L'0');
    }
    return value;
}

// One word it does not know, or one value it cannot read, refuses the whole command line. When an
// option is repeated, the last one wins.
std::optional<Options> ReadOptions(int argc, wchar_t** argv) {
    if (argc < 3) return std::nullopt;
    Options options;
    options.movie = argv[1];
    const std::wstring size = argv[2];
    // The first x splits the size: "550x400" gives "550" and "400". A second x would land in the
    // height, where WholeNumber refuses it.
    const size_t x = size.find(L'x');
    if (x == std::wstring::npos) return std::nullopt;
    const auto width = WholeNumber(size.substr(0, x));
    const auto height = WholeNumber(size.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
    options.width = *width;
    options.height = *height;
    for (int i = 3; i < argc; ++i) {
        const std::wstring word = argv[i];
        // Empty when `word` is the last argument, so a closing --frame fails in WholeNumber and a
        // closing --quality falls through to the final else.
        const std::wstring next = i + 1 < argc ? argv[i + 1] : L"";
        if (word == L"--play") {
            options.play = true;
        } else if (word == L"--frame") {
            const auto frame = WholeNumber(next);
            if (!frame) return std::nullopt;
            options.frame = *frame;
            // Steps over the value, which the next round would otherwise refuse as an unknown
            // option.
            ++i;
        } else if (word == L"--quality" && (next == L"high" || next == L"low")) {
            options.quality =
                next == L"high" ? controls::FlashQuality::High : controls::FlashQuality::Low;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Destroying the window posts the quit message that ends the loop in wmain. Closing needs no case
// here, since DefWindowProcW answers WM_CLOSE by destroying the window.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

// Returns 2 for a command line it cannot read, 1 when a later step fails, and 0 once the message
// loop ends.
int wmain(int argc, wchar_t** argv) {
    const std::optional<Options> options = ReadOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: flash_view MOVIE.swf WIDTHxHEIGHT [--frame N | --play] "
                     "[--quality high|low]\n");
        return 2;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = ViewProc;
    viewClass.hInstance = instance;
    viewClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // A colour no movie here uses: any part of the window the control leaves uncovered shows.
    const controls::GdiObject<HBRUSH> uncovered(CreateSolidBrush(RGB(255, 0, 255)));
    viewClass.hbrBackground = uncovered.Get();
    viewClass.lpszClassName = kClassName;
    if (!RegisterClassW(&viewClass)) {
        std::fprintf(stderr, "flash_view: cannot register the window class\n");
        return 1;
    }
    // Created without WS_VISIBLE, so nothing appears until the movie is ready. WS_CLIPCHILDREN
    // keeps the background brush from painting over the control.
    const HWND window = CreateWindowExW(0, kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN,
                                        kWindowLeft, kWindowTop, options->width, options->height,
                                        nullptr, nullptr, instance, nullptr);
    if (!window) {
        std::fprintf(stderr, "flash_view: cannot create the window\n");
        return 1;
    }

    controls::FlashControlWindow flash;
    flash.SetPlaying(options->play);
    flash.SetQuality(options->quality);
    flash.SetMenu(false);
    const int dpi = ScreenDpi();
    // Converts pixels to twips, 1440 to the inch: a width of 550 becomes 8250 at 96 dpi and 5500
    // at 144 dpi.
    flash.Move(0, 0, MulDiv(options->width, 1440, dpi), MulDiv(options->height, 1440, dpi));
    if (!flash.Create(window, kControlId)) {
        std::fprintf(stderr, "flash_view: cannot create the Flash control\n");
        DestroyWindow(window);
        return 1;
    }
    flash.SetMovie(options->movie);
    // A frame count of zero is taken as the sign that the movie did not load.
    if (flash.TotalFrames() == 0) {
        std::fprintf(stderr, "flash_view: the control cannot show %ls\n", options->movie.c_str());
        DestroyWindow(window);
        return 1;
    }
    if (!options->play) {
        flash.GotoFrame(options->frame);
        // Reads the position back to learn whether the frame exists. Frames count from 0, so a
        // movie of 24 accepts 0 to 23.
        if (flash.FrameNum() != options->frame) {
            std::fprintf(stderr, "flash_view: the movie has frames 0 to %d only\n",
                         flash.TotalFrames() - 1);
            DestroyWindow(window);
            return 1;
        }
    }

    RECT inside{};
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height printed
    // below.
    GetClientRect(flash.Handle(), &inside);
    std::printf("control %ldx%ld at %d dpi, frame %d of %d, %s\n", inside.right, inside.bottom, dpi,
                flash.FrameNum(), flash.TotalFrames(), flash.IsPlaying() ? "playing" : "stopped");
    // Output to a pipe or file is buffered, so without this a waiting reader might not see the
    // line until the window closes.
    std::fflush(stdout);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG message;
    // Stops on 0, which means WM_QUIT, and also on -1, which means an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

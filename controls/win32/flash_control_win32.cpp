/*
 * Hosts the movie in a child window, turning window messages into calls on FlashControlBase and
 * the base's change notices into window work. WindowProc finds the object through the window's
 * user data and passes messages to OnMessage. Timer ticks go to TimerElapsed, while FrameChanged
 * marks the cached picture stale and forces a paint, in which OnPaint draws it again. The change
 * handlers leave the window alone until it exists, so Create calls two of them once it does.
 * window_ is set at WM_NCCREATE and cleared at WM_NCDESTROY.
 */
#include "controls/win32/flash_control_win32.h"

#include "controls/win32/dpi_win32.h"
#include "controls/win32/wave_output_win32.h"

namespace controls {

namespace {

constexpr wchar_t kClassName[] = L"VarnexFlashControl";
constexpr UINT_PTR kFrameTimer = 1;

// Numbered from 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
enum MenuCommand : UINT { kMenuPlay = 1, kMenuLoop, kMenuRewind };

bool RegisterClassOnce(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // Registering the same name twice fails, so a second control uses the class already there.
    if (GetClassInfoExW(instance, kClassName, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
}

}  // namespace

FlashControlWindow::~FlashControlWindow() {
    StopAudio();
    if (window_) {
        KillTimer(window_, kFrameTimer);
        // This sends WM_DESTROY and WM_NCDESTROY back through WindowProc, which still needs the
        // object's members, so the window has to go before they do.
        DestroyWindow(window_);
    }
}

bool FlashControlWindow::Create(HWND parent, int id) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterClassOnce(instance, WindowProc)) return false;
    HWND created =
        CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                        parent, reinterpret_cast<HMENU>(INT_PTR{id}), instance, this);
    if (!created) return false;
    SetAudioOutput(MakeWaveOutput());
    // The window was made with no size; placement and timer state set before it existed are
    // applied now.
    PlacementChanged();
    TimerChanged();
    return true;
}

LRESULT CALLBACK FlashControlWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    // The object arrives as the last argument of CreateWindowExW. Messages sent before this one
    // find no user data and take the default path.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<FlashControlWindow*>(
            reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<FlashControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // The sound ends with the window, at once.
        self->StopAudio();
    }
    if (message == WM_NCDESTROY) {
        // This is the last message a window gets. Unhooking the object here keeps it from using a
        // dead handle and lets the destructor skip a window its parent has already destroyed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT FlashControlWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted; erasing first would flicker
        case WM_TIMER:
            if (wParam == kFrameTimer) {
                TimerElapsed();
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (Menu()) OnContextMenu(lParam);
            return 0;
        case WM_MOUSEMOVE:
            OnPointer(lParam);
            return 0;
        case WM_LBUTTONDOWN:
            // The movie hears the keyboard once it has been clicked, as a focused control does.
            SetFocus(window_);
            // With the capture, the release reaches this window even when the pointer has left it.
            SetCapture(window_);
            // The position goes first, so the base has the current one when the button changes.
            OnPointer(lParam);
            PointerButton(true);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window_) ReleaseCapture();
            OnPointer(lParam);
            PointerButton(false);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // MAPVK_VK_TO_CHAR sets the top bit for dead keys; the mask keeps just the character.
            KeyChanged(static_cast<int>(wParam & 0xff),
                       static_cast<int>(MapVirtualKeyW(static_cast<UINT>(wParam), MAPVK_VK_TO_CHAR) & 0xffff),
                       message == WM_KEYDOWN);
            return 0;
        case WM_GETDLGCODE:
            // Without this a dialog would keep Tab, Enter and the arrows for its own navigation.
            return DLGC_WANTALLKEYS;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void FlashControlWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width > 0 && height > 0) {
        // A repaint that the picture did not ask for (a window uncovered, the host copying its
        // client area) shows the frame drawn last rather than drawing it again.
        if (!frameDrawn_ || frame_.width != width || frame_.height != height) {
            if (frame_.width != width || frame_.height != height) {
                frame_ = movie::Image(width, height);
            }
            Draw(frame_);
            bgrx_.resize(frame_.rgba.size());
            // The image holds red first and a 32-bit DIB takes blue first, with an unused fourth
            // byte: 10, 20, 30, 255 becomes 30, 20, 10, 0.
            for (size_t i = 0; i < frame_.rgba.size(); i += 4) {
                bgrx_[i] = frame_.rgba[i + 2];
                bgrx_[i + 1] = frame_.rgba[i + 1];
                bgrx_[i + 2] = frame_.rgba[i];
                bgrx_[i + 3] = 0;
            }
            frameDrawn_ = true;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // rows top to bottom, as the image holds them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bgrx_.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(window_, &paint);
}

void FlashControlWindow::OnPointer(LPARAM where) {
    RECT client{};
    GetClientRect(window_, &client);
    // The coordinates are signed: with the mouse captured, a point 5 pixels left of the window
    // arrives as 65531 and must read as -5.
    PointerMoved(static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where)),
                 client.right - client.left, client.bottom - client.top);
}

void FlashControlWindow::OnContextMenu(LPARAM where) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING | (IsPlaying() ? MF_CHECKED : 0), kMenuPlay, L"Play");
    AppendMenuW(menu, MF_STRING | (Loop() ? MF_CHECKED : 0), kMenuLoop, L"Loop");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (TotalFrames() > 0 ? 0 : MF_GRAYED), kMenuRewind, L"Rewind");
    POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    if (where == static_cast<LPARAM>(-1)) {  // from the keyboard: open at the window's corner
        at = {0, 0};
        ClientToScreen(window_, &at);
    }
    // TPM_RETURNCMD hands the choice back here instead of sending WM_COMMAND, so the menu can be
    // destroyed before the choice is carried out.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    DestroyMenu(menu);
    switch (chosen) {
        case kMenuPlay:
            IsPlaying() ? Stop() : Play();
            break;
        case kMenuLoop:
            SetLoop(!Loop());
            break;
        case kMenuRewind:
            GotoFrame(0);
            break;
        default:
            break;
    }
}

void FlashControlWindow::FrameChanged() {
    frameDrawn_ = false;
    if (!window_) return;
    // Painted now rather than when the queue is empty: a host that copies the window right
    // after GotoFrame must find the new frame there.
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
}

void FlashControlWindow::TimerChanged() {
    if (!window_) return;
    if (TimerWanted()) {
        // Setting a timer with the same id replaces the running one, so a new interval needs no
        // KillTimer first.
        SetTimer(window_, kFrameTimer, TimerIntervalMs(), nullptr);
    } else {
        KillTimer(window_, kFrameTimer);
    }
}

void FlashControlWindow::PlacementChanged() {
    if (!window_) return;
    MoveWindow(window_, TwipsToPixels(Left()), TwipsToPixels(Top()), TwipsToPixels(Width()),
               TwipsToPixels(Height()), TRUE);
}

int FlashControlWindow::TwipsToPixels(int32_t twips) const {
    // A twip is 1/1440 inch: 1500 twips are 100 pixels at 96 DPI and 150 at 144. MulDiv rounds to
    // the nearest and keeps the product in 64 bits.
    return MulDiv(twips, WindowDpi(window_), 1440);
}

}  // namespace controls

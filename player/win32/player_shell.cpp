/*
 * Runs one player window on the thread's message loop and carries out the form's and the hooks'
 * decisions through Win32 calls. Create registers the class, makes the hidden window and builds
 * the parts; Run then loads the form, starts the check timer, shows the window and pumps messages
 * until WM_DESTROY posts the quit message. Window messages find the shell through a pointer stored
 * in the window, hook events through activeShell. The form measures in twips, which are converted
 * to and from pixels here.
 */
#include "player/win32/player_shell.h"

#include "controls/win32/program_services_win32.h"

namespace player::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexFlashScreensaver";
const wchar_t kWindowName[] = L"frmMain";
// Short enough to fit the 2220 twips the layout leaves it before the right edge.
const wchar_t kHomeText[] = L"www.varnex.com";
const wchar_t kBrandText[] = L"Varnex Flash";
constexpr int kHomeLabelId = 101;
constexpr int kBrandLabelId = 102;
constexpr int kFlashId = 103;
constexpr UINT_PTR kCheckTimer = 1;
constexpr UINT kCheckIntervalMs = 1000;
// The window's place before start-up moves it: centred, a quarter of the screen.
constexpr int kDesignFraction = 4;
constexpr int kIconId = 1;

// The hooks carry no context of their own; one player runs per process.
PlayerShell* activeShell = nullptr;

// The negative height asks for character height instead of cell height: 9 points at 96 dpi give
// -12 pixels.
HFONT MakeFont(const wchar_t* face, int points, bool underline, BYTE charset, int dpi) {
    return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE,
                       charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

TwipScale::TwipScale() {
    if (HDC screen = GetDC(nullptr)) {
        dpi_ = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    // ToTwips divides by this value, so it must stay above 0. At 96 dpi one pixel is 15 twips.
    if (dpi_ <= 0) dpi_ = 96;
}

StaticLabel::StaticLabel(HWND parent, int id, const std::wstring& text, HFONT font,
                         const TwipScale& scale, int32_t left, int32_t top)
    : scale_(scale) {
    if (HDC dc = GetDC(parent)) {
        // A fresh DC holds the system font, so the label's own font is selected for measuring; the
        // old one goes back before the DC is released.
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size_);
        SelectObject(dc, old);
        ReleaseDC(parent, dc);
    }
    window_ = CreateWindowExW(
        0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
        scale_.ToPixels(left), scale_.ToPixels(top), size_.cx, size_.cy, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // The control would otherwise draw in the system font, which does not match the size measured
    // above.
    if (window_) SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void StaticLabel::Move(int32_t left, int32_t top) {
    if (!window_) return;
    SetWindowPos(window_, nullptr, scale_.ToPixels(left), scale_.ToPixels(top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StaticLabel::SetVisible(bool visible) {
    if (window_) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

PlayerShell::PlayerShell(HINSTANCE instance, StartMode mode) : instance_(instance), mode_(mode) {}

PlayerShell::~PlayerShell() {
    // The hook procedures reach the shell through this pointer, so it must not outlive the object.
    if (activeShell == this) activeShell = nullptr;
}

std::unique_ptr<PlayerShell> PlayerShell::Create(HINSTANCE instance, StartMode mode) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass)) return nullptr;

    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<PlayerShell> shell(new PlayerShell(instance, mode));
    HWND host = reinterpret_cast<HWND>(mode.host);
    if (mode.preview) {
        RECT area{};
        GetClientRect(host, &area);
        // The host belongs to another program that need not answer our messages while we start.
        CreateWindowExW(WS_EX_NOPARENTNOTIFY, kWindowClass, kWindowName, WS_CHILD | WS_CLIPCHILDREN,
                        0, 0, area.right, area.bottom, host, nullptr, instance, shell.get());
    } else {
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        // A 1920 by 1080 screen gives a window of 480 by 270 at 720, 405. Without WS_VISIBLE it
        // stays hidden until Run shows it.
        const int width = screenWidth / kDesignFraction;
        const int height = screenHeight / kDesignFraction;
        // A tool window keeps the screensaver out of the taskbar.
        CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, kWindowName, WS_POPUP | WS_CLIPCHILDREN,
                        (screenWidth - width) / 2, (screenHeight - height) / 2, width, height,
                        nullptr, nullptr, instance, shell.get());
    }
    // WindowProc sets window_ while CreateWindowExW is still running, which is why the returned
    // handle is not kept.
    if (!shell->window_ || !shell->CreateParts()) return nullptr;
    // Set only after CreateParts has succeeded, so the hook procedures see a shell with all its
    // parts.
    activeShell = shell.get();
    return shell;
}

bool PlayerShell::CreateParts() {
    homeFont_.Reset(MakeFont(L"宋体", 9, true, GB2312_CHARSET, scale_.Dpi()));
    brandFont_.Reset(MakeFont(L"Impact", 15, false, DEFAULT_CHARSET, scale_.Dpi()));
    swfMain_ = std::make_unique<controls::FlashControlWindow>();
    // A missing Flash control makes the whole start fail. A label without a window does not, since
    // its methods test window_ first.
    if (!swfMain_->Create(window_, kFlashId)) return false;
    lblHome_ = std::make_unique<StaticLabel>(window_, kHomeLabelId, kHomeText, homeFont_.get(),
                                             scale_, 0, 0);
    lblVarnex_ = std::make_unique<StaticLabel>(window_, kBrandLabelId, kBrandText, brandFont_.get(),
                                               scale_, layout::kBrandLeft, layout::kBrandTop);
    hooks_ = std::make_unique<HookModule>(*this, [this] { Close(); });

    wchar_t temp[MAX_PATH + 1] = {};
    // The result is the length without the terminator, 0 on failure, or the size needed when the
    // buffer is too small. A length of 0 gives an empty path, which ExtractMovie leaves out of its
    // places.
    DWORD tempChars = GetTempPathW(MAX_PATH + 1, temp);
    if (tempChars > MAX_PATH) tempChars = 0;  // longer than any folder the player can use
    PlayerPlaces places{std::filesystem::path(controls::PlatformProgramServices().ProgramPath()),
                        std::filesystem::path(std::wstring(temp, tempChars))};

    // Built last because PlayerParts refers to the control, the labels and the hooks, which must
    // already exist. Until then form_ is null, so Handle tests it before passing a message on.
    form_ = std::make_unique<frmMain>(
        PlayerParts{*this, *swfMain_, *lblHome_, *lblVarnex_, *this, *hooks_, settings_}, mode_,
        std::move(places));
    return true;
}

int PlayerShell::Run() {
    // Loading runs while the window is still hidden, so changes the form makes to it are not seen
    // happening.
    form_->Form_Load();
    SetTimer(window_, kCheckTimer, kCheckIntervalMs, nullptr);
    if (mode_.preview) {
        // The preview is shown without taking activation from the program that owns the host. Full
        // screen, the player asks for the foreground, because its keyboard hook sees only keys
        // that go to this thread.
        ShowWindow(window_, SW_SHOWNA);
    } else {
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
    }
    UpdateWindow(window_);

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int32_t PlayerShell::Width() const {
    RECT area{};
    GetClientRect(window_, &area);
    // A client rectangle starts at 0, so its right edge is the width: 1920 pixels at 96 dpi give
    // 28800 twips.
    return scale_.ToTwips(area.right);
}

int32_t PlayerShell::Height() const {
    RECT area{};
    GetClientRect(window_, &area);
    return scale_.ToTwips(area.bottom);
}

bool PlayerShell::Minimized() const {
    return IsIconic(window_) != FALSE;
}

void PlayerShell::CoverScreen() {
    // Moving and sizing alone do not end the minimized state. The metrics below measure the
    // primary monitor.
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetWindowPos(window_, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlayerShell::MakeTopmost() {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PlayerShell::FillHost() {
    RECT area{};
    GetClientRect(reinterpret_cast<HWND>(mode_.host), &area);
    SetWindowPos(window_, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool PlayerShell::HostPresent() const {
    return IsWindow(reinterpret_cast<HWND>(mode_.host)) != FALSE;
}

void PlayerShell::Close() {
    // Closing from inside a hook or a resize must wait until that message is done.
    if (closeRequested_) return;
    // Stays set for the shell's lifetime, so repeated requests post a single WM_CLOSE.
    closeRequested_ = true;
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

void PlayerShell::Show(bool show) {
    // ShowCursor moves a display counter up or down instead of setting a state, so hiding and
    // showing must be called equally often.
    ShowCursor(show ? TRUE : FALSE);
}

uintptr_t PlayerShell::InstallMouseHook() {
    // The thread id limits the hook to this thread, which lets the procedure live in the program
    // itself with a null module. A failed install gives null, the 0 that HookModule takes as not
    // installed.
    return reinterpret_cast<uintptr_t>(
        SetWindowsHookExW(WH_MOUSE, MouseProc, nullptr, GetCurrentThreadId()));
}

uintptr_t PlayerShell::InstallKeyboardHook() {
    return reinterpret_cast<uintptr_t>(
        SetWindowsHookExW(WH_KEYBOARD, KeyboardProc, nullptr, GetCurrentThreadId()));
}

void PlayerShell::Unhook(uintptr_t handle) {
    UnhookWindowsHookEx(reinterpret_cast<HHOOK>(handle));
}

LRESULT CALLBACK PlayerShell::MouseProc(int code, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A negative code asks the hook to pass the event on untouched.
    if (code >= 0 && activeShell && activeShell->hooks_) {
        result = activeShell->hooks_->MouseHookProc(static_cast<uint32_t>(wParam));
    }
    // The next hook's result is dropped, so that the 1 for an ending press gets back to Windows,
    // which then discards the click.
    CallNextHookEx(nullptr, code, wParam, lParam);
    return result;
}

LRESULT CALLBACK PlayerShell::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && activeShell && activeShell->hooks_) {
        activeShell->hooks_->KeyboardHookProc(static_cast<uint32_t>(wParam));
    }
    CallNextHookEx(nullptr, code, wParam, lParam);
    return 0;
}

LRESULT CALLBACK PlayerShell::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The shell arrives as the last argument of CreateWindowExW. It is stored here, at the start
    // of creation, because Handle needs both the pointer and window_ for the messages that follow
    // before that call returns.
    if (message == WM_NCCREATE) {
        auto* shell =
            static_cast<PlayerShell*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        shell->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
    }
    auto* shell = reinterpret_cast<PlayerShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no pointer is
    // stored yet.
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    return shell->Handle(message, wParam, lParam);
}

LRESULT PlayerShell::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (form_) form_->Form_Resize();
            return 0;
        case WM_TIMER:
            if (wParam == kCheckTimer && form_) form_->tmrCheck_Timer();
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkMode(dc, TRANSPARENT);
            // This brush fills the label's background. A stock object needs no deletion, so
            // returning it for each paint leaks nothing.
            return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
        }
        case WM_CLOSE:
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // DestroyWindow sends WM_DESTROY before the children go, so the form unloads while the
            // window and its controls still exist. The quit message comes last and ends the loop
            // in Run.
            KillTimer(window_, kCheckTimer);
            if (form_) form_->Form_Unload();
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace player::win32

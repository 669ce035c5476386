/*
 * Hosts the preview in a Win32 window and translates between it and frmShot: messages become calls
 * to the form's handlers, and the form's requests in twips become pixel calls at the window's DPI.
 * Create makes the window, the movie, the slider and the toolbar, and only then the form, so
 * messages that arrive earlier find form_ null and skip its handlers. A timer runs the form's
 * position check every 100 ms. Conversions all go through dpi_, so a DPI change stores the new
 * value before anything is laid out again.
 */
#include "capture/win32/shot_shell.h"

#include "capture/win32/tovrin_layout.h"
#include "capture/win32/window_picture.h"
#include "controls/win32/dpi_win32.h"
#include "controls/win32/gdi_object.h"

namespace capture::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexTovrinShot";
constexpr UINT_PTR kPositionTimer = 1;
constexpr UINT kPositionInterval = 100;
// A caption and a sizing border, but no system menu: the window has no close button.
constexpr DWORD kStyle = WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
// A tool window has a narrow caption and no taskbar button of its own.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
constexpr int kImageSize = 16;        // pixels at 96 DPI

// The two button pictures: a bar with an arrow leaving it to the right (the start of the range)
// and an arrow arriving at a bar from the left (its end).
HBITMAP DrawButtonImage(HDC screen, int size, bool start) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, size, size};
    // The same magenta that FillToolbarImages names as the transparent colour; if the two differ,
    // the buttons show a coloured square.
    controls::GdiObject<HBRUSH> background(CreateSolidBrush(RGB(255, 0, 255)));
    FillRect(dc, &all, background.Get());
    controls::GdiObject<HBRUSH> ink(CreateSolidBrush(RGB(0, 96, 160)));
    // At size 16 both bar and margin are 2. The start picture has its bar from x 2 to 4 and an
    // arrow from x 5 to its tip at 14; the end picture has its arrow from x 2 to 11 and its bar
    // from 12 to 14.
    const int bar = std::max(2, size / 8);
    const int margin = size / 8;
    const RECT stroke = start ? RECT{margin, margin, margin + bar, size - margin}
                              : RECT{size - margin - bar, margin, size - margin, size - margin};
    FillRect(dc, &stroke, ink.Get());
    const int tipX = start ? size - margin : size - margin - bar - 1;
    const int baseX = start ? margin + bar + 1 : margin;
    POINT arrow[] = {{baseX, margin + 1}, {tipX, size / 2}, {baseX, size - margin - 1}};
    controls::Selection brush(dc, ink.Get());
    controls::Selection pen(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    // The bitmap leaves the DC here, so the caller can add it to an image list and then has to
    // delete it.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

}  // namespace

ShotShell::~ShotShell() {
    // The window goes first, while form_ and the controls its last messages may reach still exist.
    // It takes the toolbar with it, so the image list is freed after its user.
    if (window_) DestroyWindow(window_);
    if (images_) ImageList_Destroy(images_);
}

bool ShotShell::Create(controls::ListView& lvwFiles, std::function<void(int row)> rowClick) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    // The last argument carries this object to WindowProc, which stores it during WM_NCCREATE;
    // window_ is therefore set before this call returns.
    window_ = CreateWindowExW(kExStyle, kWindowClass, kShotCaption, kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              instance_, this);
    if (!window_) return false;
    // Read before any child is made, because the slider, the toolbar and its pictures are all
    // measured with it.
    dpi_ = controls::WindowDpi(window_);

    swfShot_.SetPlaying(false);
    swfShot_.SetLoop(true);
    swfShot_.SetQuality(controls::FlashQuality::High);
    swfShot_.SetScaleMode(controls::FlashScaleMode::ShowAll);
    swfShot_.SetMenu(false);
    swfShot_.Create(window_, kSwfShot);

    HWND trackbar = CreateWindowExW(
        0, TRACKBAR_CLASSW, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TBS_AUTOTICKS | TBS_ENABLESELRANGE |
            TBS_HORZ,
        0, 0, 0, 0, window_, reinterpret_cast<HMENU>(INT_PTR{kSldShot}), instance_, nullptr);
    sldShot_.Attach(trackbar, dpi_);
    CreateToolbar();
    // The slider lies on the toolbar's strip, to the right of its buttons, and stays above it.
    SetWindowPos(trackbar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    form_ = std::make_unique<frmShot>(
        frmShotControls{*this, swfShot_, sldShot_, lvwFiles, std::move(rowClick)});
    swfShot_.SetOnReadyStateChange([this](int32_t state) { form_->swfShot_OnReadyStateChange(state); });
    sldShot_.onChange = [this] { form_->sldShot_Change(); };

    // The design's client size, at this window's DPI.
    const SIZE outer = controls::OuterSizeForDpi(kStyle, kExStyle, Pixels(kShotClientWidth),
                                                 Pixels(kShotClientHeight), dpi_);
    // The design gives the client size, so the frame and caption are added first. Only the size is
    // applied; the position stays where Windows put it.
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SIZE comes only when the size really changes, so the first layout is asked for outright.
    form_->Form_Resize();
    SetTimer(window_, kPositionTimer, kPositionInterval, nullptr);
    return true;
}

void ShotShell::CreateToolbar() {
    // The CCS styles stop the toolbar from sizing and aligning itself to its parent, which leaves
    // its place to PlaceToolbar.
    toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NORESIZE |
                                   CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_FLAT |
                                   TBSTYLE_TOOLTIPS,
                               0, 0, 0, 0, window_, reinterpret_cast<HMENU>(INT_PTR{kTbrShot}),
                               instance_, nullptr);
    // The toolbar has to know the size of TBBUTTON before any button is added.
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    FillToolbarImages();
    TBBUTTON buttons[2]{};
    buttons[0].iBitmap = 0;
    buttons[0].idCommand = kStartButton;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].fsStyle = BTNS_BUTTON;
    buttons[1] = buttons[0];
    // Picture 1 is the second one FillToolbarImages adds, so the order of its loop and these
    // indexes belong together.
    buttons[1].iBitmap = 1;
    buttons[1].idCommand = kEndButton;
    SendMessageW(toolbar_, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    PlaceToolbar();
}

// Along the bottom edge, exactly as high as the strip the movie leaves free: a toolbar of its
// own height would cover the movie's last rows, and they would be missing from every picture.
void ShotShell::PlaceToolbar() {
    // The window can be sized before CreateToolbar has run.
    if (!toolbar_) return;
    RECT client{};
    GetClientRect(window_, &client);
    // 330 twips are 22 pixels at 96 DPI and 33 at 144. The buttons are squares of the same height,
    // so they fill the strip.
    const int height = Pixels(kStripHeight);
    SendMessageW(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(height, height));
    MoveWindow(toolbar_, 0, client.bottom - height, client.right, height, TRUE);
}

void ShotShell::FillToolbarImages() {
    // 16 pixels at 96 DPI, 24 at 144. Called again after a DPI change, this builds a whole new
    // list instead of stretching the old one.
    const int size = MulDiv(kImageSize, dpi_, 96);
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    for (const bool start : {true, false}) {
        HBITMAP picture = DrawButtonImage(screen, size, start);
        ImageList_AddMasked(images, picture, RGB(255, 0, 255));
        DeleteObject(picture);
    }
    ReleaseDC(nullptr, screen);
    SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    // The toolbar does not free its image list. The old one is destroyed only after the toolbar
    // has been given the new one.
    if (images_) ImageList_Destroy(images_);
    images_ = images;
}

RECT ShotShell::Outer() const {
    RECT outer{};
    GetWindowRect(window_, &outer);
    return outer;
}

int32_t ShotShell::Left() const {
    return Twips(Outer().left);
}

int32_t ShotShell::Top() const {
    return Twips(Outer().top);
}

int32_t ShotShell::Width() const {
    const RECT outer = Outer();
    return Twips(outer.right - outer.left);
}

int32_t ShotShell::Height() const {
    const RECT outer = Outer();
    return Twips(outer.bottom - outer.top);
}

// Takes the outer size, frame and caption included, to match Left, Top, Width and Height;
// ScaleWidth and ScaleHeight measure the client area.
void ShotShell::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
    SetWindowPos(window_, nullptr, Pixels(left), Pixels(top), Pixels(width), Pixels(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

int32_t ShotShell::ScaleWidth() const {
    RECT client{};
    GetClientRect(window_, &client);
    return Twips(client.right);
}

int32_t ShotShell::ScaleHeight() const {
    RECT client{};
    GetClientRect(window_, &client);
    return Twips(client.bottom);
}

int32_t ShotShell::ScreenWidth() const {
    // The primary monitor, in this window's twips: 1920 pixels at 96 DPI give 28800.
    return Twips(GetSystemMetrics(SM_CXSCREEN));
}

int32_t ShotShell::ScreenHeight() const {
    return Twips(GetSystemMetrics(SM_CYSCREEN));
}

void ShotShell::Show() {
    // Shown without taking the focus from the window in use, then painted at once instead of
    // waiting for the message queue.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
}

void ShotShell::MakeTopmost() {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::unique_ptr<controls::Picture> ShotShell::CaptureFormPicture() {
    // The name is qualified because the plain one would find this member function and call it with
    // the wrong arguments.
    return capture::win32::CaptureFormPicture(window_);
}

LRESULT CALLBACK ShotShell::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* shell = reinterpret_cast<ShotShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages come before WM_NCCREATE, when no object is stored yet; they get the default
    // handling.
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) shell->window_ = window;
    // The last message a window gets. Clearing window_ keeps the destructor from destroying it a
    // second time, and clearing the stored pointer cuts the link to this object.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        shell->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return shell->OnMessage(message, wParam, lParam);
}

LRESULT ShotShell::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            PlaceToolbar();
            if (form_) form_->Form_Resize();
            return 0;
        case WM_HSCROLL:
            // A trackbar reports its moves as scroll messages to its parent, with its own handle
            // in lParam.
            if (reinterpret_cast<HWND>(lParam) == sldShot_.Handle()) sldShot_.UserMoved();
            return 0;
        case WM_COMMAND:
            if (form_ && LOWORD(wParam) == kStartButton) form_->tbrShot_ButtonClick(kStartKey);
            if (form_ && LOWORD(wParam) == kEndButton) form_->tbrShot_ButtonClick(kEndKey);
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == TTN_GETDISPINFOW) {
                auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                // For a toolbar's tooltip idFrom is the button's command id. The text is handed
                // over by pointer, which is fine for these constants because they last as long as
                // the program.
                if (header->idFrom == kStartButton) tip->lpszText = const_cast<wchar_t*>(kStartTip);
                if (header->idFrom == kEndButton) tip->lpszText = const_cast<wchar_t*>(kEndTip);
            }
            return 0;
        }
        case WM_TIMER:
            if (form_ && wParam == kPositionTimer) form_->tmrPosition_Timer();
            return 0;
        case kDpiChanged: {
            // The new DPI is stored first: the steps below and the WM_SIZE that the final
            // SetWindowPos causes convert with it.
            dpi_ = HIWORD(wParam);
            sldShot_.SetDpi(dpi_);
            FillToolbarImages();
            PlaceToolbar();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            return 0;  // it ends with the program, never on its own
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace capture::win32

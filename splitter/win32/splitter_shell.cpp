/*
 * Builds the splitter's window from the layout table, paints what is not a child control, and
 * hands button clicks to the Splitter form. Open creates the window, then the controls, then the
 * form that works on them, and finally has ApplyDpi give everything its size and font before the
 * window is shown. Run then pumps messages until the window is destroyed. WindowProc finds the
 * shell through a pointer stored in the window and passes each message to OnMessage, which paints,
 * colours, rescales or forwards clicks. Sizes stay in twips until Px converts them with the
 * current dpi_.
 */
#include "splitter/win32/splitter_shell.h"

#include "splitter/win32/logo.h"
#include "splitter/win32/splitter_layout.h"

namespace splitter {

namespace {

using layout::Kind;
using layout::Look;

// A cast is enough because COLORREF has the same 0x00BBGGRR order: 0x00D8E9ED is red ED, green E9,
// blue D8.
COLORREF Colour(uint32_t vbColour) {
    return static_cast<COLORREF>(vbColour);
}

// The result points into the constant layout table, so it stays valid and is not freed; an ID
// absent from the table gives null.
const layout::Control* FindControl(int id) {
    for (const auto& control : layout::kControls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

// The DPI the window is shown at: its monitor's where the platform can tell (Windows 10 on),
// else the system's.
int DpiOf(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time, once, because a direct import would keep the program from starting on
    // a Windows without this function.
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow && window) {
        if (const UINT dpi = dpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The outer size of a window of `style` whose inside is width x height pixels.
SIZE OuterSize(DWORD style, int width, int height, int dpi) {
    // Adjusting pushes left and top below zero as the frame is added around the inside, so the
    // outer size is the difference of the edges, not right and bottom alone.
    RECT box{0, 0, width, height};
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    // Without the per-DPI function, or if it fails, the frame is measured by the older call, which
    // knows no DPI of its own.
    if (!adjustForDpi || !adjustForDpi(&box, style, FALSE, 0, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&box, style, FALSE, 0);
    return {box.right - box.left, box.bottom - box.top};
}

HFONT MakeFont(int centiPoints, bool bold, int dpi) {
    LOGFONTW font{};
    // 7200 is hundredths of a point per inch: 825 at 96 DPI gives 11 pixels. The minus sign asks
    // for that character height rather than a cell height that includes internal leading.
    font.lfHeight = -MulDiv(centiPoints, dpi, 72 * 100);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, layout::kFontFace, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

}  // namespace

SplitterShell::SplitterShell(HINSTANCE instance)
    : instance_(instance),
      backBrush_(CreateSolidBrush(Colour(layout::kBackColour))),
      titleBrush_(CreateSolidBrush(Colour(layout::kTitleFillColour))) {}

// CreateLogoIcon leaves its icons to the caller, and these are plain handles, so they are released
// by hand; either may be null if drawing it failed.
SplitterShell::~SplitterShell() {
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

bool SplitterShell::Open(int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = backBrush_.Get();
    windowClass.lpszClassName = layout::kWindowClass;
    bigIcon_ = CreateLogoIcon(GetSystemMetrics(SM_CXICON));
    smallIcon_ = CreateLogoIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hIcon = bigIcon_;
    windowClass.hIconSm = smallIcon_;
    if (!RegisterClassExW(&windowClass)) return false;

    // Fixed single border, no minimize or maximize box: the designed size is the only size.
    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // The style lacks WS_VISIBLE, so the default place and size are never seen: ApplyDpi replaces
    // them before ShowWindow. The last argument, this, reaches WindowProc in WM_NCCREATE.
    window_ = CreateWindowExW(0, layout::kWindowClass, layout::kCaption, kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              instance_, this);
    if (!window_) return false;

    dialogs_.SetOwner(window_);
    messages_.SetOwner(window_);
    closer_.SetWindow(window_);
    // The text boxes must be attached before the form is built on them, because Form_Load writes
    // into them at once.
    CreateControls();
    form_ =
        std::make_unique<Splitter>(SplitterControls{txtFileName_, txtFileLength_, txtTemplateName_,
                                                    txtOutputFile_, dialogs_, messages_, closer_});
    form_->Form_Load();
    // Needs the controls to exist, as they are created with zero size and get their places and
    // fonts here. Null means no suggested position, so the window is centred.
    ApplyDpi(DpiOf(window_), nullptr);
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    return true;
}

int SplitterShell::Run() {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Gives the window Tab between controls and Alt + access key on the buttons.
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void SplitterShell::CreateControls() {
    for (const auto& control : layout::kControls) {
        // For a child window the menu argument carries the control's ID, by which GetDlgItem and
        // WM_COMMAND identify it later.
        const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id));
        switch (control.kind) {
            case Kind::Label:
                CreateWindowExW(0, L"STATIC", control.text,
                                WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, window_,
                                id, instance_, nullptr);
                break;
            case Kind::TextBox:
                // ES_AUTOHSCROLL lets a path longer than the box be typed; without it, input stops
                // at the right edge.
                CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", control.text,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                window_, id, instance_, nullptr);
                break;
            case Kind::Button:
                CreateWindowExW(0, L"BUTTON", control.text,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                window_, id, instance_, nullptr);
                break;
            case Kind::Frame:
                break;  // drawn on the window, see PaintFrame
        }
    }
    txtFileName_.Attach(GetDlgItem(window_, layout::kTxtFileName));
    txtFileLength_.Attach(GetDlgItem(window_, layout::kTxtFileLength));
    txtTemplateName_.Attach(GetDlgItem(window_, layout::kTxtTemplateName));
    txtOutputFile_.Attach(GetDlgItem(window_, layout::kTxtOutputFile));
}

// An inch is 1440 twips, so at 96 DPI 15 twips make a pixel and the 6165 wide window is 411
// pixels. dpi_ must be set before any call.
int SplitterShell::Px(int twips) const {
    return MulDiv(twips, dpi_, 1440);
}

// Edges are converted, not sizes, so rectangles that touch in twips also touch in pixels. At 120
// DPI the CmdOpen button, 1230 to 1560 twips down the window, spans pixels 103 to 130, 27 high,
// though 330 twips alone would round to 28.
RECT SplitterShell::PxRect(int x, int y, int width, int height) const {
    return {Px(x), Px(y), Px(x + width), Px(y + height)};
}

void SplitterShell::ApplyDpi(int dpi, const RECT* suggested) {
    // Stored first because Px and PxRect below read it.
    dpi_ = dpi;
    font_.Reset(MakeFont(layout::kFontCentiPoints, false, dpi));
    boldFont_.Reset(MakeFont(layout::kFontCentiPoints, true, dpi));
    titleFont_.Reset(MakeFont(layout::kTitleFontCentiPoints, true, dpi));

    const SIZE outer = OuterSize(static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)),
                                 Px(layout::kWindowWidth), Px(layout::kWindowHeight), dpi);
    const int width = outer.cx;
    const int height = outer.cy;
    int left = 0, top = 0;
    // Only the suggested corner is used; the size is computed above so that the inside keeps its
    // designed dimensions.
    if (suggested) {
        left = suggested->left;
        top = suggested->top;
    } else {
        left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    for (const auto& control : layout::kControls) {
        const HWND child = GetDlgItem(window_, control.id);
        // Frames have no child window, so they are skipped here and scaled when painted.
        if (!child) continue;
        const layout::Place place = layout::InWindow(control);
        const RECT box = PxRect(place.x, place.y, place.width, place.height);
        // SWP_NOZORDER also preserves the tab order, which follows the order of the child windows.
        SetWindowPos(child, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        const HFONT font = control.look == Look::Title  ? titleFont_.Get()
                           : control.look == Look::Bold ? boldFont_.Get()
                                                        : font_.Get();
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The band, logo, frames and lines are painted on the window itself, so they must be redrawn
    // at the new scale.
    InvalidateRect(window_, nullptr, TRUE);
}

void SplitterShell::Paint(HDC dc) const {
    {
        controls::GdiObject<HPEN> border(
            CreatePen(PS_SOLID, 1, Colour(layout::kTitleBorderColour)));
        controls::Selection usePen(dc, border.Get());
        controls::Selection useBrush(dc, titleBrush_.Get());
        const auto band = layout::kTitleBand;
        const RECT box = PxRect(band.x, band.y, band.width, band.height);
        // Fills with the selected brush and outlines with the pen in one call. It comes before the
        // logo, which lies inside the band and would otherwise be covered.
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
    const auto logo = layout::kLogo;
    DrawLogo(dc, PxRect(logo.x, logo.y, logo.width, logo.height));

    PaintFrame(dc, layout::kFrmSplit);
    PaintFrame(dc, layout::kFrmInc);

    for (const auto& line : layout::kLines) {
        // The dark and light lines are 15 twips apart, one pixel at 96 DPI (rows 292 and 293), and
        // together look like an engraved rule.
        const COLORREF colour =
            line.light ? Colour(layout::kLightLineColour) : GetSysColor(COLOR_WINDOWTEXT);
        controls::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
        controls::Selection usePen(dc, pen.Get());
        MoveToEx(dc, Px(line.x1), Px(line.y1), nullptr);
        LineTo(dc, Px(line.x2), Px(line.y2));
    }
}

// A frame looks like a group box: an etched border whose top line runs through the middle of its
// bold caption.
void SplitterShell::PaintFrame(HDC dc, int frameId) const {
    const layout::Control* frame = FindControl(frameId);
    if (!frame) return;
    const auto place = frame->place;
    RECT border = PxRect(place.x, place.y, place.width, place.height);

    // Selected before measuring, since the caption's height, which positions the border, depends
    // on the font.
    controls::Selection useFont(dc, boldFont_.Get());
    SIZE caption{};
    const int captionChars = lstrlenW(frame->text);
    GetTextExtentPoint32W(dc, frame->text, captionChars, &caption);
    border.top += caption.cy / 2;
    DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);

    // The caption is drawn after the border with an opaque background, so it wipes out the line
    // behind it; the spaces around its text widen that gap.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, Colour(layout::kBackColour));
    SetTextColor(dc, Colour(layout::kFrameCaptionColour));
    TextOutW(dc, Px(place.x + 90), Px(place.y), frame->text, captionChars);
}

void SplitterShell::OnClick(int id) {
    switch (id) {
        case layout::kCmdOpen:
            form_->CmdOpen_Click();
            break;
        case layout::kCmdSplit:
            form_->cmdSplit_Click();
            break;
        case layout::kCmdOpenIndex:
            form_->CmdOpenIndex_Click();
            break;
        case layout::kCmdUnsplit:
            form_->cmdUnsplit_Click();
            break;
        case layout::kBtnExit:
            form_->BtnExit_Click();
            break;
        default:
            break;
    }
}

// Labels are transparent: each shows what lies behind it, the title band or the window.
HBRUSH SplitterShell::LabelColours(HDC dc, HWND label) const {
    const int id = GetDlgCtrlID(label);
    SetBkMode(dc, TRANSPARENT);
    if (id == layout::kLabLogo) {
        SetTextColor(dc, Colour(layout::kTitleTextColour));
        SetBkColor(dc, Colour(layout::kTitleFillColour));
        // The system paints the label's background with the returned brush. It stays owned by the
        // shell, so nothing is created or leaked per message.
        return titleBrush_.Get();
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, Colour(layout::kBackColour));
    return backBrush_.Get();
}

LRESULT CALLBACK SplitterShell::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // Messages arrive before CreateWindowExW returns, so window_ is set here rather than left to
    // Open; OnMessage already needs it for DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* shell = static_cast<SplitterShell*>(create->lpCreateParams);
        shell->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
    }
    auto* shell = reinterpret_cast<SplitterShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, while no shell is stored
    // yet.
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    return shell->OnMessage(message, wParam, lParam);
}

LRESULT SplitterShell::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 on
    switch (message) {
        case WM_COMMAND:
            // BN_CLICKED is 0, the same high word a menu command has, so the control handle in
            // lParam tells them apart. Notices from the text boxes, which can arrive before form_
            // exists, fail the first test.
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) OnClick(LOWORD(wParam));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also marks the area as painted; without it Windows would keep sending
            // WM_PAINT.
            const HDC dc = BeginPaint(window_, &paint);
            Paint(dc);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(
                LabelColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        case WM_CTLCOLOREDIT: {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, Colour(layout::kBackColour));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(backBrush_.Get());
        }
        case kDpiChanged:
            // The low word holds the new DPI, and lParam points to the rectangle Windows proposes
            // for the window.
            ApplyDpi(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_DESTROY:
            // Posts the WM_QUIT that ends Run, whose return value becomes this 0.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace splitter

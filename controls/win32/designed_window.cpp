/*
 * Builds a window and its child controls from a layout table and keeps them sized for the current
 * DPI. CreateDesigned makes the frame, adds the children without a size, then lets ApplyDpi give
 * them font and place; a later DPI change takes the same path. Run pumps the messages, WindowProc
 * finds the object stored in the window, and OnMessage passes commands, notifications and label
 * colours to the virtual handlers. window_ is set while the window is being created and cleared at
 * WM_DESTROY, which also ends Run.
 */
#include "controls/win32/designed_window.h"

#include <string>

#include "controls/win32/dpi_win32.h"

namespace controls {

namespace {

constexpr UINT_PTR kEnterSubclass = 1;
constexpr int kProgramIcon = 1;
// Used both to create the window and to work out its outer size; if the two differed, the client
// area would miss the designed size.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 on

}  // namespace

// window_ is already null when the user closed the window. The icon goes after the control that
// shows it, and font_ and labelBrush_ outlive the window because members are destroyed after this
// body.
DesignedWindow::~DesignedWindow() {
    if (window_) DestroyWindow(window_);
    if (pictureIcon_) DestroyIcon(pictureIcon_);
}

bool DesignedWindow::CreateDesigned(const wchar_t* windowClass) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = WindowProc;
    description.hInstance = instance_;
    description.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kProgramIcon));
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour index plus one here, so that index 0 is not taken for "no
    // brush".
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    description.lpszClassName = windowClass;
    RegisterClassExW(&description);

    // Where Windows puts new windows; the size follows once the window knows its monitor's DPI.
    window_ = CreateWindowExW(kExStyle, windowClass, layout_.caption, kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              instance_, this);
    if (!window_) return false;
    labelBrush_.Reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    CreateControls();
    // With no suggested rectangle the window stays where Windows put it and only its size changes.
    ApplyDpi(WindowDpi(window_), nullptr);
    return true;
}

void DesignedWindow::CenterOnScreen() {
    RECT outer{};
    GetWindowRect(window_, &outer);
    // Centres on the primary monitor's full area: an 800-pixel window on a 1920-pixel screen gets
    // its left edge at (1920 - 800) / 2 = 560.
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The edit must exist, so CreateDesigned comes first.
void DesignedWindow::CatchEnterKey(int id) {
    SetWindowSubclass(Child(id), EnterKeyProc, kEnterSubclass, reinterpret_cast<DWORD_PTR>(this));
}

// The id travels in the menu argument, which is how Child finds the control later.
HWND DesignedWindow::CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style,
                                 int id, DWORD exStyle) {
    return CreateWindowExW(exStyle, windowClass, text,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
}

void DesignedWindow::CreateControls() {
    // Tab moves through the controls in creation order, so the order of the design's entries
    // matters.
    for (const auto& c : layout_.controls) {
        switch (c.kind) {
            case ControlKind::Picture:
                CreateChild(L"STATIC", L"", SS_ICON | SS_REALSIZECONTROL, c.id);
                break;
            case ControlKind::Label:
            case ControlKind::AutoSizedLabel:
                CreateChild(L"STATIC", c.text, SS_LEFT, c.id);
                break;
            case ControlKind::HiddenBox:
                // CreateChild makes visible windows, so this one is hidden straight away.
                ShowWindow(CreateChild(L"STATIC", L"", SS_BLACKRECT, c.id), SW_HIDE);
                break;
            case ControlKind::Edit:
                CreateChild(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, c.id, WS_EX_CLIENTEDGE);
                break;
            case ControlKind::Button:
                CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_PUSHBUTTON, c.id);
                break;
            case ControlKind::CheckBox:
                CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_AUTOCHECKBOX, c.id);
                break;
            case ControlKind::List: {
                HWND list = CreateChild(WC_LISTVIEWW, L"",
                                        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                        c.id, WS_EX_CLIENTEDGE);
                // A zero mask sets the whole extended style instead of selected bits.
                SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                             LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
                int index = 0;
                for (const auto& column : layout_.columns) {
                    // No width yet, since it depends on the DPI; PlaceControls sets it later,
                    // counting the columns in this same order.
                    LVCOLUMNW header{};
                    header.mask = LVCF_TEXT | LVCF_FMT;
                    header.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
                    header.pszText = const_cast<wchar_t*>(column.header);
                    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++),
                                 reinterpret_cast<LPARAM>(&header));
                }
                break;
            }
        }
    }

    HWND status = CreateChild(STATUSCLASSNAMEW, L"", 0, layout_.statusId);
    // -1 stretches the single part to the bar's right edge.
    int parts[] = {-1};
    SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));

    HWND progress = CreateChild(PROGRESS_CLASSW, L"", 0, layout_.progress.id);
    SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    // Over the right part of the status bar, so above it.
    SetWindowPos(progress, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The order matters: Pixels reads dpi_, auto-sized labels are measured with the new font, and the
// status bar is placed from the client area, so all three must be current before PlaceControls
// runs. At 96 DPI, 1500 twips become 1500 * 96 / 1440 = 100 pixels; at 144 DPI, 150.
void DesignedWindow::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    // The controls let go of the old font only once the new one is set on them.
    const GdiObject<HFONT> previousFont = std::move(font_);
    font_.Reset(CreateMessageFontForDpi(dpi));
    const SIZE outer = OuterSizeForDpi(kStyle, kExStyle, Pixels(layout_.clientWidth),
                                       Pixels(layout_.clientHeight), dpi);
    // Only the position is taken from the suggestion. The size is worked out from the design each
    // time, so rounding does not build up over repeated DPI changes.
    if (suggested) {
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceControls();
    ControlsPlaced();
    // WM_SETFONT was sent without a redraw, so everything is repainted once here.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void DesignedWindow::PlaceControls() {
    // Left and top are in twips but width and height already in pixels, because a measured label
    // has its size in pixels only.
    const auto place = [this](HWND child, int32_t left, int32_t top, int width, int height) {
        SetWindowPos(child, nullptr, Pixels(left), Pixels(top), width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    };
    HDC dc = GetDC(window_);
    HGDIOBJ previousFont = SelectObject(dc, font_.Get());
    for (const auto& c : layout_.controls) {
        HWND child = Child(c.id);
        if (!child) continue;
        if (c.kind == ControlKind::AutoSizedLabel) {
            SIZE size{};
            // Measures the design's text, not what the label shows at the moment.
            const std::wstring shown = c.text;
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
            place(child, c.left, c.top, size.cx, size.cy);
        } else {
            place(child, c.left, c.top, Pixels(c.width), Pixels(c.height));
        }
        if (c.kind == ControlKind::Picture) {
            HICON sized = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIcon),
                                                        IMAGE_ICON, Pixels(c.width),
                                                        Pixels(c.height), LR_DEFAULTCOLOR));
            // The control gets the new icon before the old one is destroyed, so it never holds a
            // dead handle; if loading fails, the old icon stays.
            if (sized) {
                SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(sized), 0);
                if (pictureIcon_) DestroyIcon(pictureIcon_);
                pictureIcon_ = sized;
            }
        }
        if (c.kind == ControlKind::List) {
            int index = 0;
            for (const auto& column : layout_.columns) {
                SendMessageW(child, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index++),
                             Pixels(column.width));
            }
        }
    }
    // The font must be out of the device context before ApplyDpi can replace it at a later change.
    SelectObject(dc, previousFont);
    ReleaseDC(window_, dc);

    RECT client{};
    GetClientRect(window_, &client);
    // A height of 300 twips at 96 DPI is 20 pixels, so in a client area 400 pixels high the bar
    // starts at 380.
    const int statusHeight = Pixels(layout_.statusHeight);
    HWND status = Child(layout_.statusId);
    SetWindowPos(status, nullptr, 0, client.bottom - statusHeight, client.right, statusHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    const auto& bar = layout_.progress;
    SetWindowPos(Child(bar.id), nullptr, Pixels(bar.left), Pixels(bar.top), Pixels(bar.width),
                 Pixels(bar.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

int DesignedWindow::Run() {
    MSG message;
    // Stops at WM_QUIT, which gives 0, and at an error, which gives -1. Messages that
    // IsDialogMessageW handles, such as Tab, must not be dispatched again.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window_ && IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK DesignedWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<DesignedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE has stored the object.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // CreateWindowExW has not returned yet, but OnMessage already needs the handle.
    if (message == WM_NCCREATE) self->window_ = window;
    return self->OnMessage(message, wParam, lParam);
}

// The edit itself would only beep at Enter, and the dialog would press its default button.
LRESULT CALLBACK DesignedWindow::EnterKeyProc(HWND edit, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<DesignedWindow*>(data);
    // IsDialogMessageW sends this query with the pending key in lParam. Claiming just Enter brings
    // it to the edit and leaves Tab to the dialog handling.
    if (message == WM_GETDLGCODE && lParam) {
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if ((pending->message == WM_KEYDOWN || pending->message == WM_CHAR) &&
            pending->wParam == VK_RETURN) {
            return DLGC_WANTALLKEYS;
        }
    }
    // Acts on WM_CHAR alone, as handling WM_KEYDOWN too would report one press twice.
    if (message == WM_CHAR && wParam == VK_RETURN) {
        self->OnEnterKey(GetDlgCtrlID(edit));
        return 0;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT DesignedWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The low word is the control's id, the high word its notification code.
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, LabelColour(reinterpret_cast<HWND>(lParam)));
            // Windows paints the label's background with this brush but does not take ownership of
            // it.
            return reinterpret_cast<LRESULT>(labelBrush_.Get());
        }
        case kDpiChanged:
            ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // Keeps Run from using the dead handle and the destructor from destroying the window
            // twice.
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace controls

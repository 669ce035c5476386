#include "capture/win32/tovrin_shell.h"

#include <commctrl.h>

#include "capture/win32/tovrin_layout.h"
#include "controls/win32/dpi_win32.h"

namespace capture::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexTovrinMain";
constexpr UINT_PTR kEnterSubclass = 1;
constexpr int kProgramIcon = 1;
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 on
constexpr COLORREF kTipColour = RGB(0, 0, 255);

}  // namespace

TovrinShell::~TovrinShell() {
    if (window_) DestroyWindow(window_);
    if (pictureIcon_) DestroyIcon(pictureIcon_);
    if (labelBrush_) DeleteObject(labelBrush_);
}

bool TovrinShell::Open(int showCommand) {
    icon_ = LoadIconW(instance_, MAKEINTRESOURCEW(kProgramIcon));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = icon_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    window_ = CreateWindowExW(kExStyle, kWindowClass, kMainCaption, kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              instance_, this);
    if (!window_) return false;

    labelBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CreateControls();
    ApplyDpi(controls::WindowDpi(window_), nullptr);
    CenterOnScreen();

    if (!shot_.Create(lvwFiles_, [this](int row) {
            if (form_) form_->lvwFiles_ItemClick(row);
        })) {
        return false;
    }
    messages_.SetOwner(window_);
    dialogs_.SetOwner(window_);
    folders_.SetOwner(window_);
    pump_.SetDialog(window_);
    form_ = std::make_unique<frmMain>(frmMainControls{
        txtDir_, lvwFiles_, txtInput_, cmdBrowseInput_, txtShotStart_, txtShotEnd_, txtInterval_,
        cmdStart_, stbMain_, pbrMain_, picDispose_, shot_.Form(), shot_, shot_.swfShot(),
        shot_.sldShot(), pump_, messages_, dialogs_, folders_, settings_, program_});
    form_->Form_Load();
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    return true;
}

HWND TovrinShell::CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                              DWORD exStyle) {
    return CreateWindowExW(exStyle, windowClass, text,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
}

void TovrinShell::CreateControls() {
    for (const auto& c : kControls) {
        switch (c.kind) {
            case Kind::Picture:
                CreateChild(L"STATIC", L"", SS_ICON | SS_REALSIZECONTROL, c.id);
                break;
            case Kind::Label:
            case Kind::AutoSizedLabel:
            case Kind::TipLabel:
                CreateChild(L"STATIC", c.text, SS_LEFT, c.id);
                break;
            case Kind::PictureBox: {
                HWND box = CreateChild(L"STATIC", L"", SS_BLACKRECT, c.id);
                ShowWindow(box, SW_HIDE);
                picDispose_.Attach(box);
                break;
            }
            case Kind::Edit: {
                HWND edit =
                    CreateChild(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, c.id, WS_EX_CLIENTEDGE);
                switch (c.id) {
                    case kTxtDir:
                        txtDir_.Attach(edit);
                        break;
                    case kTxtInput:
                        txtInput_.Attach(edit);
                        SetWindowSubclass(edit, EnterKeyProc, kEnterSubclass,
                                          reinterpret_cast<DWORD_PTR>(this));
                        break;
                    case kTxtShotStart:
                        txtShotStart_.Attach(edit);
                        break;
                    case kTxtShotEnd:
                        txtShotEnd_.Attach(edit);
                        break;
                    case kTxtInterval:
                        txtInterval_.Attach(edit);
                        SetWindowTextW(edit, L"0");
                        break;
                    default:
                        break;
                }
                if (c.id != kTxtDir) EnableWindow(edit, FALSE);
                break;
            }
            case Kind::Button: {
                HWND button = CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_PUSHBUTTON, c.id);
                if (c.id == kCmdBrowseInput) cmdBrowseInput_.Attach(button);
                if (c.id == kCmdStart) cmdStart_.Attach(button);
                if (c.id == kCmdBrowseInput || c.id == kCmdStart) EnableWindow(button, FALSE);
                break;
            }
            case Kind::List: {
                HWND list = CreateChild(WC_LISTVIEWW, L"",
                                        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                        c.id, WS_EX_CLIENTEDGE);
                SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                             LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
                int index = 0;
                for (const auto& column : kColumns) {
                    LVCOLUMNW header{};
                    header.mask = LVCF_TEXT | LVCF_FMT;
                    header.fmt = column.right ? LVCFMT_RIGHT : LVCFMT_LEFT;
                    header.pszText = const_cast<wchar_t*>(column.header);
                    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++),
                                 reinterpret_cast<LPARAM>(&header));
                }
                lvwFiles_.Attach(list);
                break;
            }
        }
    }

    HWND status = CreateChild(STATUSCLASSNAMEW, L"", 0, kStbMain);
    int parts[] = {-1};
    SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    stbMain_.Attach(status);

    HWND progress = CreateChild(PROGRESS_CLASSW, L"", 0, kPbrMain);
    SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    // Over the right part of the status bar, so above it.
    SetWindowPos(progress, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pbrMain_.Attach(progress);
}

void TovrinShell::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    picDispose_.SetDpi(dpi);
    // The controls let go of the old fonts only once the new ones are set on them.
    const controls::GdiObject<HFONT> previousFont = std::move(font_);
    const controls::GdiObject<HFONT> previousTipFont = std::move(tipFont_);
    font_.Reset(controls::CreateMessageFontForDpi(dpi));
    tipFont_.Reset(CreateFontW(-MulDiv(kTipPoints, dpi, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                               GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, kTipFont));
    const SIZE outer = controls::OuterSizeForDpi(kStyle, kExStyle, Pixels(kClientWidth),
                                                 Pixels(kClientHeight), dpi);
    if (suggested) {
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceControls();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TovrinShell::PlaceControls() {
    const auto place = [this](HWND child, int32_t left, int32_t top, int width, int height,
                              HFONT font) {
        SetWindowPos(child, nullptr, Pixels(left), Pixels(top), width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    HDC dc = GetDC(window_);
    HGDIOBJ previousFont = SelectObject(dc, font_.Get());
    for (const auto& c : kControls) {
        HWND child = GetDlgItem(window_, c.id);
        if (!child) continue;
        if (c.kind == Kind::AutoSizedLabel) {
            SIZE size{};
            const std::wstring shown = c.text;
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
            place(child, c.left, c.top, size.cx, size.cy, font_.Get());
        } else if (c.kind == Kind::TipLabel) {
            place(child, c.left, c.top, Pixels(c.width), Pixels(c.height), tipFont_.Get());
        } else if (c.kind == Kind::PictureBox) {
            // Its size is the capture run's to set; only its place follows the DPI.
            picDispose_.Move(c.left, c.top, c.width, c.height);
        } else {
            place(child, c.left, c.top, Pixels(c.width), Pixels(c.height), font_.Get());
        }
        if (c.kind == Kind::Picture) {
            HICON sized =
                static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                              Pixels(c.width), Pixels(c.height), LR_DEFAULTCOLOR));
            if (sized) {
                SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(sized), 0);
                if (pictureIcon_) DestroyIcon(pictureIcon_);
                pictureIcon_ = sized;
            }
        }
        if (c.kind == Kind::List) {
            int index = 0;
            for (const auto& column : kColumns) {
                SendMessageW(child, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index++),
                             Pixels(column.width));
            }
        }
    }
    SelectObject(dc, previousFont);
    ReleaseDC(window_, dc);

    RECT client{};
    GetClientRect(window_, &client);
    const int statusHeight = Pixels(kStatusHeight);
    HWND status = GetDlgItem(window_, kStbMain);
    SetWindowPos(status, nullptr, 0, client.bottom - statusHeight, client.right, statusHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    HWND progress = GetDlgItem(window_, kPbrMain);
    SetWindowPos(progress, nullptr, Pixels(kProgress.left), Pixels(kProgress.top),
                 Pixels(kProgress.width), Pixels(kProgress.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TovrinShell::CenterOnScreen() {
    RECT outer{};
    GetWindowRect(window_, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TovrinShell::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window_ && IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK TovrinShell::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* shell = reinterpret_cast<TovrinShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) shell->window_ = window;
    return shell->OnMessage(message, wParam, lParam);
}

// Enter in the path box commits the box to the selected row; the box itself would only beep.
LRESULT CALLBACK TovrinShell::EnterKeyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR data) {
    auto* shell = reinterpret_cast<TovrinShell*>(data);
    if (message == WM_GETDLGCODE && lParam) {
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if ((pending->message == WM_KEYDOWN || pending->message == WM_CHAR) &&
            pending->wParam == VK_RETURN) {
            return DLGC_WANTALLKEYS;
        }
    }
    if (message == WM_CHAR && wParam == VK_RETURN && shell->form_) {
        shell->form_->txtInput_KeyPress(kEnterKey);
        return 0;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT TovrinShell::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            const bool tip = reinterpret_cast<HWND>(lParam) == GetDlgItem(window_, kLblTip);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, tip ? kTipColour : GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(labelBrush_);
        }
        case kDpiChanged:
            ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void TovrinShell::OnCommand(int id, int code) {
    if (!form_) return;  // texts set while the controls are being made
    if (code == EN_CHANGE) {
        switch (id) {
            case kTxtDir:
                form_->txtDir_Change();
                break;
            case kTxtShotStart:
                form_->txtShotStart_Change();
                break;
            case kTxtShotEnd:
                form_->txtShotEnd_Change();
                break;
            case kTxtInterval:
                form_->txtInterval_Change();
                break;
            default:
                break;
        }
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
        case kCmdDir:
            form_->cmdDir_Click();
            break;
        case kCmdBrowseInput:
            form_->cmdBrowseInput_Click();
            break;
        case kCmdAddFile:
            form_->cmdAddFile_Click();
            break;
        case kCmdClear:
            form_->cmdClear_Click();
            break;
        case kCmdStart:
            form_->cmdStart_Click();
            break;
        case kCmdOpenDir:
            form_->cmdOpenDir_Click();
            break;
        default:
            break;
    }
}

// A row the user selects, by mouse or keyboard, counts as clicked; a row the program selects
// does not. A mouse click both selects and clicks: it runs the handler once.
void TovrinShell::OnNotify(const NMHDR& header) {
    if (!form_ || header.idFrom != kLvwFiles) return;
    if (header.code == NM_CLICK) {
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        const int row = click.iItem + 1;
        if (click.iItem >= 0 && row != rowSelectedByUser_) form_->lvwFiles_ItemClick(row);
        rowSelectedByUser_ = 0;
    } else if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (change.iItem >= 0 && (change.uChanged & LVIF_STATE) &&
            (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED) &&
            !lvwFiles_.SelectingFromCode()) {
            rowSelectedByUser_ = change.iItem + 1;
            form_->lvwFiles_ItemClick(rowSelectedByUser_);
        }
    }
}

}  // namespace capture::win32

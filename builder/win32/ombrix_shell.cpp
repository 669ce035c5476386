#include "builder/win32/ombrix_shell.h"

#include <commctrl.h>

#include "builder/win32/ombrix_layout.h"
#include "controls/win32/dpi_win32.h"

namespace builder::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexOmbrixMain";
constexpr UINT_PTR kEnterSubclass = 1;
constexpr int kProgramIcon = 1;
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 on

}  // namespace

OmbrixShell::~OmbrixShell() {
    if (window_) DestroyWindow(window_);
    if (pictureIcon_) DestroyIcon(pictureIcon_);
    if (labelBrush_) DeleteObject(labelBrush_);
}

bool OmbrixShell::Open(int showCommand) {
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

    // Where Windows puts new windows; the size follows once the window knows its monitor's DPI.
    window_ =
        CreateWindowExW(kExStyle, kWindowClass, kCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this);
    if (!window_) return false;

    labelBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CreateControls();
    ApplyDpi(controls::WindowDpi(window_), nullptr);

    messages_.SetOwner(window_);
    dialogs_.SetOwner(window_);
    folders_.SetOwner(window_);
    pump_.SetDialog(window_);
    form_ = std::make_unique<frmMain>(frmMainControls{
        txtDir_, txtInput_, txtOutput_, lvwFiles_, cmdBrowseInput_, cmdBrowseOutput_, cmdStart_,
        chkDel_, stbMain_, pbrMain_, pump_, messages_, dialogs_, folders_, program_});
    form_->Form_Load();
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    return true;
}

HWND OmbrixShell::CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                              DWORD exStyle) {
    return CreateWindowExW(exStyle, windowClass, text,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
}

void OmbrixShell::CreateControls() {
    for (const auto& c : kControls) {
        switch (c.kind) {
            case Kind::Picture:
                CreateChild(L"STATIC", L"", SS_ICON | SS_REALSIZECONTROL, c.id);
                break;
            case Kind::Label:
            case Kind::AutoSizedLabel:
                CreateChild(L"STATIC", c.text, SS_LEFT, c.id);
                break;
            case Kind::Edit: {
                HWND edit =
                    CreateChild(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, c.id, WS_EX_CLIENTEDGE);
                if (c.id == kTxtDir) txtDir_.Attach(edit);
                if (c.id == kTxtInput || c.id == kTxtOutput) {
                    (c.id == kTxtInput ? txtInput_ : txtOutput_).Attach(edit);
                    SetWindowSubclass(edit, EnterKeyProc, kEnterSubclass,
                                      reinterpret_cast<DWORD_PTR>(this));
                    EnableWindow(edit, FALSE);
                }
                break;
            }
            case Kind::Button: {
                HWND button = CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_PUSHBUTTON, c.id);
                if (c.id == kCmdBrowseInput) cmdBrowseInput_.Attach(button);
                if (c.id == kCmdBrowseOutput) cmdBrowseOutput_.Attach(button);
                if (c.id == kCmdStart) cmdStart_.Attach(button);
                if (c.id == kCmdBrowseInput || c.id == kCmdBrowseOutput || c.id == kCmdStart) {
                    EnableWindow(button, FALSE);
                }
                break;
            }
            case Kind::CheckBox:
                chkDel_.Attach(CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_AUTOCHECKBOX, c.id));
                break;
            case Kind::List: {
                HWND list = CreateChild(WC_LISTVIEWW, L"",
                                        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                        c.id, WS_EX_CLIENTEDGE);
                SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                             LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
                int index = 0;
                for (const auto& column : kColumns) {
                    LVCOLUMNW header{};
                    header.mask = LVCF_TEXT;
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

void OmbrixShell::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    // The controls let go of the old font only once the new one is set on them.
    const controls::GdiObject<HFONT> previousFont = std::move(font_);
    font_.Reset(controls::CreateMessageFontForDpi(dpi));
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

void OmbrixShell::PlaceControls() {
    const auto place = [this](HWND child, int32_t left, int32_t top, int width, int height) {
        SetWindowPos(child, nullptr, Pixels(left), Pixels(top), width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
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
            place(child, c.left, c.top, size.cx, size.cy);
        } else {
            place(child, c.left, c.top, Pixels(c.width), Pixels(c.height));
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

int OmbrixShell::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window_ && IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK OmbrixShell::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* shell = reinterpret_cast<OmbrixShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) shell->window_ = window;
    return shell->OnMessage(message, wParam, lParam);
}

// Enter in the path boxes commits the box to the selected row; the box itself would only beep.
LRESULT CALLBACK OmbrixShell::EnterKeyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR data) {
    auto* shell = reinterpret_cast<OmbrixShell*>(data);
    if (message == WM_GETDLGCODE && lParam) {
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if ((pending->message == WM_KEYDOWN || pending->message == WM_CHAR) &&
            pending->wParam == VK_RETURN) {
            return DLGC_WANTALLKEYS;
        }
    }
    if (message == WM_CHAR && wParam == VK_RETURN && shell->form_) {
        if (edit == shell->txtInput_.Handle()) shell->form_->txtInput_KeyPress(kEnterKey);
        if (edit == shell->txtOutput_.Handle()) shell->form_->txtOutput_KeyPress(kEnterKey);
        return 0;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT OmbrixShell::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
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

void OmbrixShell::OnCommand(int id, int code) {
    if (!form_) return;  // texts set while the controls are being made
    if (code == EN_CHANGE) {
        if (id == kTxtDir) form_->txtDir_Change();
        if (id == kTxtInput) form_->txtInput_Change();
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
        case kCmdBrowseOutput:
            form_->cmdBrowseOutput_Click();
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
        case kCmdOpen:
            form_->cmdOpen_Click();
            break;
        case kCmdSet:
            form_->cmdSet_Click();
            break;
        default:
            break;
    }
}

void OmbrixShell::OnNotify(const NMHDR& header) {
    if (!form_ || header.idFrom != kLvwFiles) return;
    if (header.code == NM_CLICK) {
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (click.iItem >= 0) form_->lvwFiles_ItemClick(click.iItem + 1);
    } else if (header.code == LVN_ITEMCHANGED) {
        // A row that becomes selected by keyboard or by the program counts as clicked.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (change.iItem >= 0 && (change.uChanged & LVIF_STATE) &&
            (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            form_->lvwFiles_ItemClick(change.iItem + 1);
        }
    }
}

}  // namespace builder::win32

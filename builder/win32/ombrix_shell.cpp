#include "builder/win32/ombrix_shell.h"

#include <commctrl.h>

#include "builder/win32/ombrix_layout.h"

namespace builder::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexOmbrixMain";
constexpr UINT_PTR kEnterSubclass = 1;
constexpr int kProgramIcon = 1;

}  // namespace

OmbrixShell::~OmbrixShell() {
    if (window_) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
    if (labelBrush_) DeleteObject(labelBrush_);
}

bool OmbrixShell::Open(int showCommand) {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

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

    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, Pixels(kClientWidth), Pixels(kClientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    window_ = CreateWindowExW(exStyle, kWindowClass, kCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance_, this);
    if (!window_) return false;

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    labelBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CreateControls();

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
                              int32_t left, int32_t top, int32_t width, int32_t height,
                              DWORD exStyle) {
    HWND child =
        CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                        Pixels(left), Pixels(top), Pixels(width), Pixels(height), window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
}

void OmbrixShell::CreateControls() {
    HDC dc = GetDC(window_);
    HGDIOBJ previousFont = SelectObject(dc, font_);
    for (const auto& c : kControls) {
        switch (c.kind) {
            case Kind::Picture: {
                HWND picture =
                    CreateChild(L"STATIC", L"", SS_ICON, c.id, c.left, c.top, c.width, c.height);
                SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
                break;
            }
            case Kind::Label:
                CreateChild(L"STATIC", c.text, SS_LEFT, c.id, c.left, c.top, c.width, c.height);
                break;
            case Kind::AutoSizedLabel: {
                SIZE size{};
                const std::wstring shown = c.text;
                GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
                HWND label = CreateChild(L"STATIC", c.text, SS_LEFT, c.id, c.left, c.top, 0, 0);
                SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                break;
            }
            case Kind::Edit: {
                HWND edit = CreateChild(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, c.id, c.left,
                                        c.top, c.width, c.height, WS_EX_CLIENTEDGE);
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
                HWND button = CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_PUSHBUTTON, c.id,
                                          c.left, c.top, c.width, c.height);
                if (c.id == kCmdBrowseInput) cmdBrowseInput_.Attach(button);
                if (c.id == kCmdBrowseOutput) cmdBrowseOutput_.Attach(button);
                if (c.id == kCmdStart) cmdStart_.Attach(button);
                if (c.id == kCmdBrowseInput || c.id == kCmdBrowseOutput || c.id == kCmdStart) {
                    EnableWindow(button, FALSE);
                }
                break;
            }
            case Kind::CheckBox:
                chkDel_.Attach(CreateChild(WC_BUTTONW, c.text, WS_TABSTOP | BS_AUTOCHECKBOX, c.id,
                                           c.left, c.top, c.width, c.height));
                break;
            case Kind::List: {
                HWND list = CreateChild(WC_LISTVIEWW, L"",
                                        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                        c.id, c.left, c.top, c.width, c.height, WS_EX_CLIENTEDGE);
                SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                             LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
                int index = 0;
                for (const auto& column : kColumns) {
                    LVCOLUMNW header{};
                    header.mask = LVCF_TEXT | LVCF_WIDTH;
                    header.pszText = const_cast<wchar_t*>(column.header);
                    header.cx = Pixels(column.width);
                    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++),
                                 reinterpret_cast<LPARAM>(&header));
                }
                lvwFiles_.Attach(list);
                break;
            }
        }
    }
    SelectObject(dc, previousFont);
    ReleaseDC(window_, dc);

    HWND status = CreateChild(STATUSCLASSNAMEW, L"", 0, kStbMain, 0, 0, 0, 0);
    int parts[] = {-1};
    SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    RECT client{};
    GetClientRect(window_, &client);
    MoveWindow(status, 0, client.bottom - Pixels(kStatusHeight), client.right,
               Pixels(kStatusHeight), FALSE);
    stbMain_.Attach(status);

    HWND progress = CreateChild(PROGRESS_CLASSW, L"", 0, kPbrMain, kProgress.left, kProgress.top,
                                kProgress.width, kProgress.height);
    SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    SetWindowPos(progress, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pbrMain_.Attach(progress);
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

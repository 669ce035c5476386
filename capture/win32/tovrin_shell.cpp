/*
 * Builds the main window, ties its children to control wrappers and hands these, together with the
 * preview's controls, to frmMain. Open works in a fixed order: children, wrappers, preview, form.
 * Until form_ exists, commands and notifications are dropped; afterwards OnCommand, OnNotify and
 * OnEnterKey turn window messages into calls to the form's handlers.
 */
#include "capture/win32/tovrin_shell.h"

#include <commctrl.h>

#include "capture/win32/tovrin_layout.h"

namespace capture::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexTovrinMain";
constexpr COLORREF kTipColour = RGB(0, 0, 255);

}  // namespace

TovrinShell::TovrinShell(HINSTANCE instance) : DesignedWindow(instance, kLayout), shot_(instance) {}

// The form goes before the windows, so that nothing they still say on their way out reaches a
// handler whose controls are gone.
TovrinShell::~TovrinShell() {
    form_.reset();
}

bool TovrinShell::Open(int showCommand) {
    if (!CreateDesigned(kWindowClass)) return false;
    CenterOnScreen();
    txtDir_.Attach(Child(kTxtDir));
    txtInput_.Attach(Child(kTxtInput));
    txtShotStart_.Attach(Child(kTxtShotStart));
    txtShotEnd_.Attach(Child(kTxtShotEnd));
    txtInterval_.Attach(Child(kTxtInterval));
    lvwFiles_.Attach(Child(kLvwFiles));
    cmdBrowseInput_.Attach(Child(kCmdBrowseInput));
    cmdStart_.Attach(Child(kCmdStart));
    stbMain_.Attach(Child(kStbMain));
    pbrMain_.Attach(Child(kPbrMain));
    picDispose_.Attach(Child(kPicDispose));
    picDispose_.SetDpi(Dpi());
    // This raises a change event, which OnCommand drops because there is no form yet.
    txtInterval_.SetText(L"0");
    for (controls::Enableable* off : std::initializer_list<controls::Enableable*>{
             &txtInput_, &cmdBrowseInput_, &txtShotStart_, &txtShotEnd_, &txtInterval_,
             &cmdStart_}) {
        off->SetEnabled(false);
    }
    // Enter pressed in this box comes back through OnEnterKey.
    CatchEnterKey(kTxtInput);

    // The preview is made before the form and outlives it in the destructor, so the callback
    // checks form_ each time it runs.
    if (!shot_.Create(lvwFiles_, [this](int row) {
            if (form_) form_->lvwFiles_ItemClick(row);
        })) {
        return false;
    }
    messages_.SetOwner(Window());
    dialogs_.SetOwner(Window());
    folders_.SetOwner(Window());
    pump_.SetDialog(Window());
    // shot_.Form() dereferences the preview's form, which exists only once shot_.Create has
    // succeeded.
    form_ = std::make_unique<frmMain>(frmMainControls{
        txtDir_, lvwFiles_, txtInput_, cmdBrowseInput_, txtShotStart_, txtShotEnd_, txtInterval_,
        cmdStart_, stbMain_, pbrMain_, picDispose_, shot_.Form(), shot_, shot_.swfShot(),
        shot_.sldShot(), pump_, messages_, dialogs_, folders_, settings_, program_});
    // Loading comes before showing, so the window first appears with its form already set up.
    form_->Form_Load();
    ShowWindow(Window(), showCommand);
    UpdateWindow(Window());
    return true;
}

// lblTip stands out: bold 宋体 in blue. The picture box's twips follow the window's DPI.
void TovrinShell::ControlsPlaced() {
    // The old font is held until the function ends. By then the label has been given the new one,
    // so a font still in use is never deleted.
    const controls::GdiObject<HFONT> previous = std::move(tipFont_);
    // A negative height asks for the size of the characters without extra leading: 9 points are 12
    // pixels at 96 DPI and 18 at 144.
    tipFont_.Reset(CreateFontW(-MulDiv(kTipPoints, Dpi(), 72), 0, 0, 0, FW_BOLD, FALSE, FALSE,
                               FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, kTipFont));
    SendMessageW(Child(kLblTip), WM_SETFONT, reinterpret_cast<WPARAM>(tipFont_.Get()), FALSE);
    picDispose_.SetDpi(Dpi());
}

COLORREF TovrinShell::LabelColour(HWND label) const {
    return label == Child(kLblTip) ? kTipColour : DesignedWindow::LabelColour(label);
}

void TovrinShell::OnEnterKey(int id) {
    if (form_ && id == kTxtInput) form_->txtInput_KeyPress(kEnterKey);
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
            // Typing in kTxtInput ends here; that box is acted on when Enter is pressed.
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
        // List view items count from 0 and the form's rows from 1. A click on empty space has item
        // -1 and is ignored below.
        const int row = click.iItem + 1;
        // Clicking unselected item 2 first sends LVN_ITEMCHANGED, which runs the handler for row 3
        // and remembers 3. The NM_CLICK that follows finds the same row and skips it, then clears
        // the mark, so another click on row 3 runs the handler again.
        if (click.iItem >= 0 && row != rowSelectedByUser_) form_->lvwFiles_ItemClick(row);
        rowSelectedByUser_ = 0;
    } else if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Focus changes and deselection arrive as state changes too; only a step from unselected
        // to selected counts.
        if (change.iItem >= 0 && (change.uChanged & LVIF_STATE) &&
            (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED) &&
            !lvwFiles_.SelectingFromCode()) {
            rowSelectedByUser_ = change.iItem + 1;
            form_->lvwFiles_ItemClick(rowSelectedByUser_);
        }
    }
}

}  // namespace capture::win32

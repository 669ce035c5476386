/*
 * Builds the designed window, attaches a control wrapper to each child the form needs, and hands
 * those wrappers to a frmMain that does the work. Window messages then arrive in OnCommand,
 * OnNotify and OnEnterKey, which turn ids and notification codes into calls on that form. form_
 * doubles as the ready flag: it is null until Open has attached the controls and again once
 * destruction starts, and all three handlers return at once while it is null.
 */
#include "builder/win32/ombrix_shell.h"

#include <commctrl.h>

#include "builder/win32/ombrix_layout.h"
#include "controls/win32/dpi_win32.h"

namespace builder::win32 {

namespace {

const wchar_t kWindowClass[] = L"VarnexOmbrixMain";

}  // namespace

OmbrixShell::OmbrixShell(HINSTANCE instance) : DesignedWindow(instance, kLayout) {}

// The form goes before the window, so that nothing the window still says on its way out reaches
// a handler whose controls are gone.
OmbrixShell::~OmbrixShell() {
    form_.reset();
}

bool OmbrixShell::Open(int showCommand) {
    // The Attach calls below look up children of this window, so they must come after it; on
    // failure form_ stays null.
    if (!CreateDesigned(kWindowClass)) return false;
    txtDir_.Attach(Child(kTxtDir));
    txtInput_.Attach(Child(kTxtInput));
    txtOutput_.Attach(Child(kTxtOutput));
    lvwFiles_.Attach(Child(kLvwFiles));
    cmdBrowseInput_.Attach(Child(kCmdBrowseInput));
    cmdBrowseOutput_.Attach(Child(kCmdBrowseOutput));
    cmdStart_.Attach(Child(kCmdStart));
    chkDel_.Attach(Child(kChkDel));
    stbMain_.Attach(Child(kStbMain));
    pbrMain_.Attach(Child(kPbrMain));
    // Switched off before Form_Load runs, so whatever the form enables there stays enabled. The
    // list type is spelled out because the pointers have different classes.
    for (controls::Enableable* off : std::initializer_list<controls::Enableable*>{
             &txtInput_, &txtOutput_, &cmdBrowseInput_, &cmdBrowseOutput_, &cmdStart_}) {
        off->SetEnabled(false);
    }
    CatchEnterKey(kTxtInput);
    CatchEnterKey(kTxtOutput);

    messages_.SetOwner(Window());
    dialogs_.SetOwner(Window());
    folders_.SetOwner(Window());
    pump_.SetDialog(Window());
    // From here on the handlers let messages through, so texts that Form_Load sets can already
    // come back as change events.
    form_ = std::make_unique<frmMain>(frmMainControls{
        txtDir_, txtInput_, txtOutput_, lvwFiles_, cmdBrowseInput_, cmdBrowseOutput_, cmdStart_,
        chkDel_, stbMain_, pbrMain_, pump_, messages_, dialogs_, folders_, program_});
    form_->Form_Load();
    ShowWindow(Window(), showCommand);
    UpdateWindow(Window());
    return true;
}

void OmbrixShell::OnEnterKey(int id) {
    if (!form_) return;
    if (id == kTxtInput) form_->txtInput_KeyPress(kEnterKey);
    if (id == kTxtOutput) form_->txtOutput_KeyPress(kEnterKey);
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
        // The control counts rows from 0 and gives -1 for a click on empty space, while the form
        // counts from 1: iItem 2 arrives as row 3.
        if (click.iItem >= 0) form_->lvwFiles_ItemClick(click.iItem + 1);
    } else if (header.code == LVN_ITEMCHANGED) {
        // A row that becomes selected by keyboard or by the program counts as clicked.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Only the step from unselected to selected passes, so focus changes and deselections are
        // ignored. A mouse click on an unselected row can bring both this and NM_CLICK, so the
        // form may be called twice for it.
        if (change.iItem >= 0 && (change.uChanged & LVIF_STATE) &&
            (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            form_->lvwFiles_ItemClick(change.iItem + 1);
        }
    }
}

}  // namespace builder::win32

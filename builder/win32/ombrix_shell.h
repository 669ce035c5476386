#pragma once
// The Windows side of the builder's frmMain: the designed window and its controls, every click,
// text change, Enter key and row click handed to the handler of the same name.

#include <windows.h>

#include <memory>

#include "builder/frm_main.h"
#include "controls/win32/designed_window.h"
#include "controls/win32/file_dialog_win32.h"
#include "controls/win32/list_controls_win32.h"
#include "controls/win32/message_box_win32.h"
#include "controls/win32/program_services_win32.h"

namespace builder::win32 {

class OmbrixShell : public controls::DesignedWindow {
  public:
    explicit OmbrixShell(HINSTANCE instance);
    ~OmbrixShell() override;

    // Creates the window and its controls and runs the window's load; false when Windows refused.
    bool Open(int showCommand);

  private:
    void OnCommand(int id, int code) override;
    void OnNotify(const NMHDR& header) override;
    void OnEnterKey(int id) override;

    controls::EditBoxWindow txtDir_, txtInput_, txtOutput_;
    controls::ListViewWindow lvwFiles_;
    controls::WindowEnable cmdBrowseInput_, cmdBrowseOutput_, cmdStart_;
    controls::CheckBoxWindow chkDel_;
    controls::StatusBarWindow stbMain_;
    controls::ProgressBarWindow pbrMain_;
    controls::MessagePump pump_;
    controls::PlatformMessageBoxes messages_;
    controls::PlatformFileDialogs dialogs_;
    controls::PlatformFolderPicker folders_;
    controls::PlatformProgramServices program_;
    std::unique_ptr<frmMain> form_;
};

}  // namespace builder::win32

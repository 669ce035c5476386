#pragma once
// The Windows side of the capture program's frmMain: the designed window and its controls, the
// preview window beside it, and every click, text change, Enter key and row click handed to the
// handler of the same name.

#include <windows.h>

#include <memory>

#include "capture/frm_main.h"
#include "capture/win32/picture_box.h"
#include "capture/win32/shot_shell.h"
#include "controls/win32/designed_window.h"
#include "controls/win32/file_dialog_win32.h"
#include "controls/win32/gdi_object.h"
#include "controls/win32/list_controls_win32.h"
#include "controls/win32/message_box_win32.h"
#include "controls/win32/program_services_win32.h"
#include "controls/win32/settings_store_win32.h"

namespace capture::win32 {

class TovrinShell : public controls::DesignedWindow {
  public:
    explicit TovrinShell(HINSTANCE instance);
    ~TovrinShell() override;

    // Creates both windows and runs the main window's load; false when Windows refused.
    bool Open(int showCommand);

  private:
    void OnCommand(int id, int code) override;
    void OnNotify(const NMHDR& header) override;
    void OnEnterKey(int id) override;
    void ControlsPlaced() override;
    COLORREF LabelColour(HWND label) const override;

    controls::GdiObject<HFONT> tipFont_;
    int rowSelectedByUser_ = 0;  // the row whose selection the user just changed, till its click

    controls::EditBoxWindow txtDir_, txtInput_, txtShotStart_, txtShotEnd_, txtInterval_;
    controls::ListViewWindow lvwFiles_;
    controls::WindowEnable cmdBrowseInput_, cmdStart_;
    controls::StatusBarWindow stbMain_;
    controls::ProgressBarWindow pbrMain_;
    PictureBoxWindow picDispose_;
    controls::MessagePump pump_;
    controls::PlatformMessageBoxes messages_;
    controls::PlatformFileDialogs dialogs_;
    controls::PlatformFolderPicker folders_;
    controls::RegistrySettingsStore settings_;
    controls::PlatformProgramServices program_;
    ShotShell shot_;
    std::unique_ptr<frmMain> form_;
};

}  // namespace capture::win32

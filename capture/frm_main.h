#pragma once
// The capture program's main window: the list of movies to capture with their frame settings, the
// output folder, boxes that edit the selected row, and the buttons that add movies, clear the
// list, start the capture run and open the output folder. It drives the preview window: a
// clicked row's movie is loaded there and its range shown on the preview's slider.

#include <string>

#include "controls/check_box.h"
#include "controls/event_pump.h"
#include "controls/file_dialog.h"
#include "controls/flash_control.h"
#include "controls/folder_picker.h"
#include "controls/list_view.h"
#include "controls/message_box.h"
#include "controls/picture.h"
#include "controls/program_services.h"
#include "controls/progress_bar.h"
#include "controls/settings_store.h"
#include "controls/slider.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"

namespace capture {

class frmShot;

inline constexpr wchar_t kMainCaption[] = L"Flash 快照生成";
inline constexpr int kEnterKey = 13;

struct frmMainControls {
    controls::EditBox& txtDir;
    controls::ListView& lvwFiles;
    controls::EditBox& txtInput;
    controls::Enableable& cmdBrowseInput;
    controls::EditBox& txtShotStart;
    controls::EditBox& txtShotEnd;
    controls::EditBox& txtInterval;
    controls::Enableable& cmdStart;
    controls::StatusBar& stbMain;
    controls::ProgressBar& pbrMain;
    controls::PictureBox& picDispose;
    // The preview window and its controls.
    frmShot& shot;
    controls::CapturableForm& frmShotPicture;
    controls::FlashControl& swfShot;
    controls::Slider& sldShot;
    controls::EventPump& pump;
    controls::MessageBoxes& messages;
    controls::FileDialogs& dialogs;
    controls::FolderPicker& folders;
    controls::SettingsStore& settings;
    controls::ProgramServices& program;
};

class frmMain {
  public:
    explicit frmMain(const frmMainControls& controls) : c_(controls) {}

    void Form_Load();
    void cmdAddFile_Click();
    void lvwFiles_ItemClick(int row);
    void txtShotStart_Change();
    void txtShotEnd_Change();
    void txtInterval_Change();
    void txtDir_Change();
    void txtInput_KeyPress(int keyAscii);
    void cmdBrowseInput_Click();
    void cmdDir_Click();
    void cmdClear_Click();
    void cmdStart_Click();
    void cmdOpenDir_Click();

  private:
    int AddRow(const std::wstring& moviePath, const std::wstring& first, const std::wstring& last);
    void LoadIntoPreview(const std::wstring& moviePath);

    frmMainControls c_;
};

}  // namespace capture

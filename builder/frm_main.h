#pragma once
// The builder's window: the list of movies to turn into screensavers, the output folder for new
// rows, two boxes to edit the selected row's paths, and the buttons that add movies, clear the
// list, build, preview a screensaver and open the display settings. Every handler works through
// the controls it is given, so a test drives it exactly as a user would.

#include <string>

#include "controls/check_box.h"
#include "controls/event_pump.h"
#include "controls/file_dialog.h"
#include "controls/folder_picker.h"
#include "controls/list_view.h"
#include "controls/message_box.h"
#include "controls/program_services.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"

namespace builder {

inline constexpr int kEnterKey = 13;

struct frmMainControls {
    controls::EditBox& txtDir;
    controls::EditBox& txtInput;
    controls::EditBox& txtOutput;
    controls::ListView& lvwFiles;
    controls::Enableable& cmdBrowseInput;
    controls::Enableable& cmdBrowseOutput;
    controls::Enableable& cmdStart;
    controls::CheckBox& chkDel;
    controls::StatusBar& stbMain;
    controls::ProgressBar& pbrMain;
    controls::EventPump& pump;
    controls::MessageBoxes& messages;
    controls::FileDialogs& dialogs;
    controls::FolderPicker& folders;
    controls::ProgramServices& program;
};

// The screensaver file name for a movie: its file name with the last three characters replaced
// by "scr", whatever they are. A name too short for that keeps itself and gains ".scr".
std::wstring ScreensaverName(const std::wstring& moviePath);

class frmMain {
  public:
    explicit frmMain(const frmMainControls& controls) : c_(controls) {}

    void Form_Load();
    void cmdAddFile_Click();
    void lvwFiles_ItemClick(int row);
    void txtInput_Change();
    void txtDir_Change();
    void txtInput_KeyPress(int keyAscii);
    void txtOutput_KeyPress(int keyAscii);
    void cmdBrowseInput_Click();
    void cmdBrowseOutput_Click();
    void cmdDir_Click();
    void cmdClear_Click();
    void cmdOpen_Click();
    void cmdSet_Click();
    void cmdStart_Click();

  private:
    void AddRow(const std::wstring& moviePath);
    void ShowTopRow();

    frmMainControls c_;
};

}  // namespace builder

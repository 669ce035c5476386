#pragma once
// The splitter's one window: the upper frame cuts a file into pieces, the lower one joins them
// back from their index. Every handler works only through the controls it is given, so a test
// drives it exactly as a user would.

#include <string>

#include "controls/close_request.h"
#include "controls/file_dialog.h"
#include "controls/message_box.h"
#include "controls/text_box.h"

namespace splitter {

inline constexpr wchar_t kInitialPieceSize[] = L"1024576";

// An open-file dialog that keeps the name last chosen in it: it shows that name pre-filled the
// next time, and a cancel leaves it as it was.
class OpenFileDialog {
  public:
    explicit OpenFileDialog(controls::FileDialogs& platform) : platform_(platform) {}

    void ShowOpen();
    const std::wstring& FileName() const { return fileName_; }

  private:
    controls::FileDialogs& platform_;
    std::wstring fileName_;
};

struct SplitterControls {
    controls::TextBox& txtFileName;
    controls::TextBox& txtFileLength;
    controls::TextBox& txtTemplateName;
    controls::TextBox& txtOutputFile;
    controls::FileDialogs& dialogs;  // the platform behind CommonDialog1 and CommonDialog2
    controls::MessageBoxes& messages;
    controls::CloseRequest& window;
};

class Splitter {
  public:
    explicit Splitter(const SplitterControls& controls);

    // Puts the designed texts into the boxes; the shell calls it once the controls exist.
    void Form_Load();

    void CmdOpen_Click();
    void cmdSplit_Click();
    void CmdOpenIndex_Click();
    void cmdUnsplit_Click();
    void BtnExit_Click();

    controls::TextBox& txtFileName;
    controls::TextBox& txtFileLength;
    controls::TextBox& txtTemplateName;
    controls::TextBox& txtOutputFile;
    OpenFileDialog CommonDialog1;
    OpenFileDialog CommonDialog2;

  private:
    void ShowUnknownError();

    controls::MessageBoxes& messages_;
    controls::CloseRequest& window_;
};

}  // namespace splitter

#pragma once
// The platform's open-file and save-file dialogs (GetOpenFileNameW, GetSaveFileNameW), modal to
// their owner window.

#include <windows.h>

#include "controls/file_dialog.h"

namespace controls {

class PlatformFileDialogs : public FileDialogs {
  public:
    explicit PlatformFileDialogs(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    FileDialogOutcome ShowOpen(const FileDialogRecord& record) override;
    FileDialogOutcome ShowSave(const FileDialogRecord& record) override;

  private:
    HWND owner_;
};

}  // namespace controls

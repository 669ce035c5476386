#pragma once
// The running program's own file, command line and resources, the Windows folder, and starting
// other programs through the shell.

#include <windows.h>

#include "controls/event_pump.h"
#include "controls/folder_picker.h"
#include "controls/program_services.h"

namespace controls {

class PlatformProgramServices : public ProgramServices {
  public:
    std::wstring ProgramPath() const override;
    std::wstring CommandLineArguments() const override;
    std::wstring WindowsFolderBuffer(uint32_t bufferChars) const override;
    bool StartProgram(const std::wstring& file, const std::wstring& parameters) override;
    std::optional<std::vector<uint8_t>> Resource(const std::wstring& type, int id) const override;
};

// Handles every waiting message of the thread. A quit request ends the program there and then:
// closing the window must end it even while a long run waits between two steps.
class MessagePump : public EventPump {
  public:
    // Messages for `dialog` go through its keyboard navigation (Tab, access keys) first.
    void SetDialog(HWND dialog) { dialog_ = dialog; }
    void DoEvents() override;

  private:
    HWND dialog_ = nullptr;
};

// SHBrowseForFolderW over the plain folder tree, owned by `owner`.
class PlatformFolderPicker : public FolderPicker {
  public:
    void SetOwner(HWND owner) { owner_ = owner; }
    FolderPickerOutcome Show(const std::wstring& prompt, unsigned bufferChars) override;

  private:
    HWND owner_ = nullptr;
};

}  // namespace controls

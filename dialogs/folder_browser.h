#pragma once
// The folder picker and the Windows folder, as the Flash programs' main windows use them.

#include <string>

#include "controls/folder_picker.h"
#include "controls/program_services.h"

namespace varnex {

// The file-system path of the folder the user picked (no trailing backslash but for a drive
// root), or the empty text when the user cancelled or picked an item with no such path.
std::wstring BrowseForFolder(controls::FolderPicker& picker, const std::wstring& prompt);

// The Windows folder, always with a trailing backslash.
class cSystemFolders {
  public:
    explicit cSystemFolders(const controls::ProgramServices& program) : program_(program) {}
    std::wstring Windows() const;

  private:
    const controls::ProgramServices& program_;
};

}  // namespace varnex

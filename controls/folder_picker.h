#pragma once
// The platform's modal folder browser over the plain folder tree (no edit box, no new-folder
// button, no files), rooted at the desktop and owned by the main window.

#include <string>

namespace controls {

struct FolderPickerOutcome {
    bool hasPath = false;  // false: cancelled, or the item chosen has no file-system path
    std::wstring buffer;   // the path buffer as it came back, NUL padding included
};

class FolderPicker {
  public:
    virtual ~FolderPicker() = default;
    // `bufferChars`: size of the path buffer the answer is written into.
    virtual FolderPickerOutcome Show(const std::wstring& prompt, unsigned bufferChars) = 0;
};

}  // namespace controls

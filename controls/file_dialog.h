#pragma once
// The platform's modal open-file and save-file dialogs, described by the record the platform
// takes. The owner window is bound by the implementation.

#include <cstdint>
#include <string>

namespace controls {

namespace ofn {
// Option bits as the platform defines them.
constexpr uint32_t kOverwritePrompt = 0x2;
constexpr uint32_t kHideReadOnly = 0x4;
constexpr uint32_t kAllowMultiSelect = 0x200;
constexpr uint32_t kFileMustExist = 0x1000;
constexpr uint32_t kExplorer = 0x80000;
}  // namespace ofn

struct FileDialogRecord {
    std::wstring filter;         // pairs of description and pattern, each followed by a NUL
    uint32_t filterIndex = 0;    // 1-based; 0 starts on the first filter
    std::wstring fileBuffer;     // initial contents of the file-name buffer
    uint32_t bufferChars = 2048; // size of the file-name buffer in characters
    std::wstring initialDir;
    std::wstring title;
    std::wstring defaultExt;     // without dot; save dialogs only
    uint32_t flags = 0;          // ofn:: bits
};

struct FileDialogOutcome {
    bool confirmed = false;      // false: cancelled or failed; nothing below is meaningful
    std::wstring buffer;         // the whole file-name buffer as it came back, NUL padding included
    uint32_t filterIndex = 0;
    uint16_t fileOffset = 0;     // where the file-name part starts in `buffer`
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual FileDialogOutcome ShowOpen(const FileDialogRecord& record) = 0;
    virtual FileDialogOutcome ShowSave(const FileDialogRecord& record) = 0;
};

}  // namespace controls

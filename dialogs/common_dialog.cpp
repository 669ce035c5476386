/*
 * Fills a dialog record from the caller's arguments, shows it through the bound FileDialogs, and
 * copies the outcome back into the by-reference arguments. The copying happens only after a
 * confirmed outcome, so an early false return leaves them unchanged. Opening and saving differ in
 * what sFile receives and in which flags are forced on top of the caller's.
 */
#include "dialogs/common_dialog.h"

#include "common/path_text.h"

namespace varnex {

namespace {

// An initial name the buffer cannot hold would come back cut short, naming another file; such
// a call is refused before any dialog shows.
bool FitsBuffer(const std::wstring& initialName) {
    // Strictly less, which leaves room for the closing NUL: 2047 characters fit and 2048 are
    // refused.
    return initialName.size() < cCommonDialog::kFileBufferChars;
}

}  // namespace

std::wstring PlatformFilter(const std::wstring& filter) {
    std::wstring out = filter;
    for (auto& c : out) {
        if (c == L'|') c = L'\0';
    }
    // "Text|*.txt" becomes Text, NUL, *.txt, NUL, NUL: one NUL ends the last pattern and the other
    // ends the list.
    out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

bool cCommonDialog::GetOpenFile(std::wstring& sFile, const std::wstring& sFilter, int16_t& iFilter,
                                const std::wstring& sInitDir, const std::wstring& sTitle,
                                std::wstring& sRtnPath, bool bMultiSelect, uint32_t lFlags) {
    if (!FitsBuffer(sFile)) return false;
    controls::FileDialogRecord record;
    record.filter = PlatformFilter(sFilter);
    // A negative index would turn into a huge unsigned number, so it is passed as 0.
    record.filterIndex = static_cast<uint32_t>(iFilter < 0 ? 0 : iFilter);
    record.fileBuffer = sFile;
    record.bufferChars = kFileBufferChars;
    record.initialDir = sInitDir;
    record.title = sTitle;
    record.flags = lFlags | controls::ofn::kExplorer | controls::ofn::kFileMustExist |
                   controls::ofn::kHideReadOnly;
    if (bMultiSelect) record.flags |= controls::ofn::kAllowMultiSelect;

    const auto outcome = dialogs_.ShowOpen(record);
    if (!outcome.confirmed) return false;
    iFilter = static_cast<int16_t>(outcome.filterIndex);
    // Kept untrimmed, since the names of a multiple selection lie beyond the first NUL.
    sFile = outcome.buffer;
    sRtnPath = TrimAtNull(outcome.buffer);
    return true;
}

bool cCommonDialog::GetSaveFile(std::wstring& sFile, const std::wstring& sFilter, int16_t& iFilter,
                                const std::wstring& sDefExt, const std::wstring& sInitDir,
                                const std::wstring& sTitle, std::wstring& sRtnPath,
                                uint32_t lFlags) {
    if (!FitsBuffer(sFile)) return false;
    controls::FileDialogRecord record;
    record.filter = PlatformFilter(sFilter);
    record.filterIndex = 0;
    record.fileBuffer = sFile;
    record.bufferChars = kFileBufferChars;
    record.initialDir = sInitDir;
    record.title = sTitle;
    record.defaultExt = sDefExt;
    record.flags = lFlags | controls::ofn::kOverwritePrompt | controls::ofn::kHideReadOnly;

    const auto outcome = dialogs_.ShowSave(record);
    if (!outcome.confirmed) return false;
    iFilter = static_cast<int16_t>(outcome.filterIndex);
    const std::wstring path = TrimAtNull(outcome.buffer);
    // For C:\docs\a.txt the offset is 8, giving a.txt. substr throws when the offset exceeds the
    // length, so that case yields an empty name instead.
    sFile = outcome.fileOffset <= path.size() ? path.substr(outcome.fileOffset) : std::wstring();
    sRtnPath = path;
    return true;
}

}  // namespace varnex

/*
 * Turns a FileDialogRecord into the OPENFILENAMEW that the common dialogs take, shows the dialog
 * and copies back what was chosen. ShowOpen and ShowSave differ only in the function handed to
 * Run; each builds a DialogCall that lives for that one statement. The structure points into both
 * the DialogCall and the caller's record, so both must stay put until Run returns.
 */
#include "controls/win32/file_dialog_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace controls {

namespace {

using DialogFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);

// The record's strings and the file-name buffer, alive for as long as the dialog is up.
class DialogCall {
  public:
    DialogCall(HWND owner, const FileDialogRecord& record)
        : filter_(record.filter), buffer_(std::max<uint32_t>(record.bufferChars, 1), L'\0') {
        // The platform reads pairs until an empty string, so the list ends with one more NUL.
        if (!filter_.empty()) filter_.push_back(L'\0');
        // One character is held back for the closing NUL: a 260-character buffer takes at most 259
        // of the initial name.
        const size_t initial = std::min(record.fileBuffer.size(), buffer_.size() - 1);
        std::copy_n(record.fileBuffer.begin(), initial, buffer_.begin());

        ofn_.lStructSize = sizeof(ofn_);
        ofn_.hwndOwner = owner;
        ofn_.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
        ofn_.nFilterIndex = record.filterIndex;
        ofn_.lpstrFile = buffer_.data();
        ofn_.nMaxFile = static_cast<DWORD>(buffer_.size());
        ofn_.lpstrInitialDir = record.initialDir.empty() ? nullptr : record.initialDir.c_str();
        ofn_.lpstrTitle = record.title.empty() ? nullptr : record.title.c_str();
        ofn_.lpstrDefExt = record.defaultExt.empty() ? nullptr : record.defaultExt.c_str();
        ofn_.Flags = record.flags;
    }

    FileDialogOutcome Run(DialogFunction show) {
        FileDialogOutcome outcome;
        // Cancel and failure look the same here: the outcome stays as constructed.
        if (!show(&ofn_)) return outcome;
        outcome.confirmed = true;
        // The whole buffer is copied, NULs included, because a multiple selection can come as
        // names separated by NULs.
        outcome.buffer.assign(buffer_.begin(), buffer_.end());
        outcome.filterIndex = ofn_.nFilterIndex;
        outcome.fileOffset = ofn_.nFileOffset;
        return outcome;
    }

  private:
    std::wstring filter_;
    std::vector<wchar_t> buffer_;
    OPENFILENAMEW ofn_{};
};

}  // namespace

FileDialogOutcome PlatformFileDialogs::ShowOpen(const FileDialogRecord& record) {
    return DialogCall(owner_, record).Run(GetOpenFileNameW);
}

FileDialogOutcome PlatformFileDialogs::ShowSave(const FileDialogRecord& record) {
    return DialogCall(owner_, record).Run(GetSaveFileNameW);
}

}  // namespace controls

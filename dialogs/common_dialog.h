#pragma once
// The open-file and save-file dialogs as the Flash programs call them: by-reference arguments
// that come back filled when the user confirmed, and stay as they were otherwise. A caller makes
// a fresh instance for each use; the owner window is the one the dialogs were bound to.

#include <cstdint>
#include <string>

#include "controls/file_dialog.h"

namespace varnex {

class cCommonDialog {
  public:
    // Characters of the file-name buffer handed to the platform.
    static constexpr uint32_t kFileBufferChars = 2048;

    explicit cCommonDialog(controls::FileDialogs& dialogs) : dialogs_(dialogs) {}

    // On success `sFile` is the whole result buffer (NUL padding included: folder and names of a
    // multiple selection), `sRtnPath` its text up to the first NUL, `iFilter` the filter chosen.
    bool GetOpenFile(std::wstring& sFile, const std::wstring& sFilter, int16_t& iFilter,
                     const std::wstring& sInitDir, const std::wstring& sTitle,
                     std::wstring& sRtnPath, bool bMultiSelect, uint32_t lFlags);

    // On success `sFile` is the file-name part of the chosen path and `sRtnPath` the full path.
    // The dialog always starts on the first filter.
    bool GetSaveFile(std::wstring& sFile, const std::wstring& sFilter, int16_t& iFilter,
                     const std::wstring& sDefExt, const std::wstring& sInitDir,
                     const std::wstring& sTitle, std::wstring& sRtnPath, uint32_t lFlags);

  private:
    controls::FileDialogs& dialogs_;
};

// "desc|pattern|desc|pattern" as the platform wants it: every "|" a NUL, two NULs at the end.
std::wstring PlatformFilter(const std::wstring& filter);

}  // namespace varnex

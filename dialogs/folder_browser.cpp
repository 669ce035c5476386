/*
 * Asks the picker or the program services for a folder and cuts the returned buffer at its first
 * NUL.
 */
#include "dialogs/folder_browser.h"

#include "common/path_text.h"

namespace varnex {

namespace {
constexpr unsigned kFolderPathChars = 512;
constexpr unsigned kWindowsFolderChars = 256;
}  // namespace

std::wstring BrowseForFolder(controls::FolderPicker& picker, const std::wstring& prompt) {
    const auto outcome = picker.Show(prompt, kFolderPathChars);
    if (!outcome.hasPath) return {};
    return TrimAtNull(outcome.buffer);
}

std::wstring cSystemFolders::Windows() const {
    std::wstring folder = TrimAtNull(program_.WindowsFolderBuffer(kWindowsFolderChars));
    // Emptiness is tested first because back() needs at least one character; an empty folder
    // becomes a lone backslash.
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace varnex

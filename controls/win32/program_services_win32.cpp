/*
 * Answers questions about the running program from the Windows API, starts other programs, drains
 * the thread's message queue and lets the user pick a folder. Failures come back as an empty
 * string, false, nullopt or a default outcome, without a reason. The two folder calls return their
 * buffers at full length, so the text in them ends at the first NUL and not at size().
 */
#include "controls/win32/program_services_win32.h"

#include "controls/command_line.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>

namespace controls {

std::wstring PlatformProgramServices::ProgramPath() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A cut path reports the full buffer size, so just a smaller length is whole; otherwise
        // 260 grows to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring PlatformProgramServices::CommandLineArguments() const {
    return ArgumentsOf(GetCommandLineW());
}

std::wstring PlatformProgramServices::WindowsFolderBuffer(uint32_t bufferChars) const {
    std::wstring buffer(bufferChars, L'\0');
    const UINT length = GetWindowsDirectoryW(buffer.data(), bufferChars);
    // Too small a buffer makes the call return the size it needs: C:\Windows wants 11, so 10 gives
    // an empty string.
    if (length == 0 || length >= bufferChars) return {};
    return buffer;
}

bool PlatformProgramServices::StartProgram(const std::wstring& file,
                                           const std::wstring& parameters) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(),
                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL));
    return result > 32;
}

std::optional<std::vector<uint8_t>> PlatformProgramServices::Resource(const std::wstring& type,
                                                                      int id) const {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type.c_str());
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const DWORD size = SizeofResource(nullptr, found);
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!bytes) return std::nullopt;
    // Resource memory belongs to the module and is not freed; the caller gets a copy.
    return std::vector<uint8_t>(bytes, bytes + size);
}

void MessagePump::DoEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // ExitProcess does not return, so no destructors on this thread's stack run.
        if (message.message == WM_QUIT) ExitProcess(static_cast<UINT>(message.wParam));
        // IsDialogMessageW has already dispatched what it accepts; sending it on would handle it
        // twice.
        if (dialog_ && IsDialogMessageW(dialog_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

FolderPickerOutcome PlatformFolderPicker::Show(const std::wstring& prompt, unsigned bufferChars) {
    BROWSEINFOW info{};
    info.hwndOwner = owner_;
    info.lpszTitle = prompt.c_str();
    info.ulFlags = 0;
    const std::unique_ptr<ITEMIDLIST, decltype(&CoTaskMemFree)> item(SHBrowseForFolderW(&info),
                                                                     CoTaskMemFree);
    if (!item) return {};
    // The plain call assumes a buffer of MAX_PATH; ask for at least that much room.
    std::wstring buffer(std::max<unsigned>(bufferChars, MAX_PATH), L'\0');
    // Virtual folders can be chosen too, and one without a file system path ends here with the
    // same outcome as cancel.
    if (!SHGetPathFromIDListW(item.get(), buffer.data())) return {};
    return {true, buffer};
}

}  // namespace controls

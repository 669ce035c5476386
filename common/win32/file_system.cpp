/*
 * Carries out path conversion, replacing moves and stream access through Win32 and the C runtime.
 * Two families of error numbers meet here: Win32 codes go to LastErrorText and errno values to
 * SystemErrorText, and mixing them up would produce the wrong message. MoveReplacing reports
 * failure as a Result with a reason, while OpenStream returns null and leaves the cause in errno.
 */
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "common/file_faults.h"
#include "common/file_stream.h"
#include "common/file_system.h"

namespace varnex {

namespace {

std::wstring LastErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast and the
    // LocalFree below. Inserts are ignored because no arguments are supplied for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    // System messages usually end in a full stop and a line break, which would spoil a longer
    // sentence or a log line.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    return message.empty() ? L"error " + std::to_wstring(code) : message;
}

}  // namespace

std::optional<std::filesystem::path> NativePath(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) return std::nullopt;
    return std::filesystem::path(path);
}

std::optional<std::wstring> WidePath(const std::filesystem::path& native) {
    return native.wstring();
}

Result MoveReplacing(const std::wstring& from, const std::wstring& to) {
    // Write-through: the move is reported done only once the new name is on the disk.
    if (const int refused = FaultBefore(FileStep::Move, to)) {
        return Result::Failure(L"cannot replace " + to + L": " + SystemErrorText(refused));
    }
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Result::Failure(L"cannot replace " + to + L": " + LastErrorText(GetLastError()));
    }
    return Result::Success();
}

std::wstring SystemErrorText(int errorNumber) {
    const wchar_t* text = _wcserror(errorNumber);
    return text ? std::wstring(text) : L"error " + std::to_wstring(errorNumber);
}

std::FILE* OpenStream(const std::wstring& path, FileAccess access) {
    // A C string ends at the first NUL, so without this check a shorter path than the one given
    // would be opened.
    if (path.find(L'\0') != std::wstring::npos) {
        errno = EINVAL;
        return nullptr;
    }
    return _wfopen(path.c_str(), access == FileAccess::Read ? L"rb" : L"wb");
}

bool SeekStream(std::FILE* stream, int64_t offset) {
    // `long` has 32 bits on Windows, so plain fseek could not reach offsets of 2 GB and more.
    return _fseeki64(stream, offset, SEEK_SET) == 0;
}

int64_t TellStream(std::FILE* stream) {
    return _ftelli64(stream);
}

}  // namespace varnex

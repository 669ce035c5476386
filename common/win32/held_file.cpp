#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "common/file_stream.h"

namespace varnex {

namespace {

// The C library's error number nearest to a system error, so that every failure reads alike.
int ErrorNumberOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
            return EINVAL;
        default:
            return EIO;
    }
}

bool NameExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

Taken TakeStream(const std::wstring& path, std::FILE*& stream) {
    stream = nullptr;
    if (path.find(L'\0') != std::wstring::npos) {
        errno = EINVAL;
        return Taken::Failed;
    }
    // Shared for deletion only: this process can still move the file over its target or remove
    // it while it holds it, and every other open, a writer's or a cleaner's, is refused.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Open elsewhere, waiting to be deleted, or someone else's read-only file.
        if (code == ERROR_SHARING_VIOLATION || (code == ERROR_ACCESS_DENIED && NameExists(path))) {
            return Taken::Held;
        }
        errno = ErrorNumberOf(code);
        return Taken::Failed;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return Taken::Failed;
    }
    stream = _fdopen(fd, "wb");
    if (!stream) {
        _close(fd);
        errno = EMFILE;
        return Taken::Failed;
    }
    return Taken::Yes;
}

bool RemoveUnheld(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) return false;
    // Shared with nobody: refused while a writer holds the file; removed when closed here.
    const HANDLE handle = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

}  // namespace varnex

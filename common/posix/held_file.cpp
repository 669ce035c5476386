#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_stream.h"
#include "common/file_system.h"

namespace varnex {

namespace {

// Whether `fd` is still the file named `path`: a writer that removed the file between our open
// and our lock leaves us holding a file nobody can name any more.
bool StillNamed(int fd, const char* path) {
    struct stat opened = {};
    struct stat named = {};
    if (fstat(fd, &opened) != 0 || lstat(path, &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

enum class Lock { Taken, Held, Unsupported };

Lock LockAlone(int fd) {
    int status = 0;
    do {
        status = flock(fd, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    if (status == 0) return Lock::Taken;
    return errno == EWOULDBLOCK ? Lock::Held : Lock::Unsupported;
}

void CloseKeepingErrno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

}  // namespace

Taken TakeStream(const std::wstring& path, std::FILE*& stream) {
    stream = nullptr;
    const auto native = NativePath(path);
    if (!native) {
        errno = EINVAL;
        return Taken::Failed;
    }
    const char* name = native->c_str();
    // A few rounds at most: each one lost means another writer made or removed this very name
    // between two of our steps.
    for (int round = 0; round < 8; ++round) {
        bool made = true;
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = open(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 && errno == ENOENT) continue;
        }
        // Someone else's link or read-only file under this name is stepped around.
        if (fd < 0)
            return !made && (errno == ELOOP || errno == EACCES) ? Taken::Held : Taken::Failed;
        const Lock lock = LockAlone(fd);
        // Without locks (some network file systems) only a file made here is known to be free.
        if (lock == Lock::Held || (lock == Lock::Unsupported && !made)) {
            close(fd);
            return Taken::Held;
        }
        if (!StillNamed(fd, name)) {
            close(fd);
            continue;
        }
        if (!made && ftruncate(fd, 0) != 0) {
            CloseKeepingErrno(fd);
            return Taken::Failed;
        }
        stream = fdopen(fd, "wb");
        if (!stream) {
            CloseKeepingErrno(fd);
            return Taken::Failed;
        }
        return Taken::Yes;
    }
    errno = EBUSY;
    return Taken::Failed;
}

bool RemoveUnheld(const std::wstring& path) {
    const auto native = NativePath(path);
    if (!native) return false;
    const char* name = native->c_str();
    const int fd = open(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool removed = LockAlone(fd) == Lock::Taken && StillNamed(fd, name) && unlink(name) == 0;
    close(fd);
    return removed;
}

}  // namespace varnex

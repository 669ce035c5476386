/*
 * Wraps a C stream in an owning handle whose operations report failure as a Result with the file's
 * name and the system's error, and builds replacement of whole files on it. Open or Take comes
 * first; without a stream the other operations fail with EBADF, except Close and Release, which
 * succeed. For a replacement, Begin takes a temporary file beside the target, and Commit flushes
 * it, moves it onto the target and only then lets go of it, while Abandon removes it. errno is
 * cleared before the stream calls, so that a value left by an earlier call is not reported as
 * theirs.
 */
#include "common/file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/file_faults.h"
#include "common/file_system.h"

namespace varnex {

// An error in this last close is lost, so a writer that has to know whether its data arrived calls
// Close or Release first.
File::~File() {
    if (stream_) std::fclose(stream_);
}

// The source is left with a null stream, so its destructor does not close the one that has moved
// here.
File::File(File&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      path_(std::move(other.path_)),
      name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (stream_) std::fclose(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
    }
    return *this;
}

Result File::Failure(const wchar_t* what, int errorNumber) const {
    return Result::Failure(std::wstring(what) + L" " + name_ + L": " +
                           SystemErrorText(errorNumber));
}

// A write that stopped on a full disk is not always reported as one: a C library that sees the
// system take part of a write without an error sets "invalid argument". The rest, written once
// more, meets the disk's own error. The file is given up either way: what the first try left in
// it is not known.
int File::WriteError(const void* rest, size_t size) {
    // The C library may fail without setting errno; EIO then stands in, so a failure is not
    // reported as error 0.
    const int error = errno ? errno : EIO;
    if (error == ENOSPC || !stream_) return error;
    errno = 0;
    std::clearerr(stream_);
    // With nothing left over, as when a flush failed, a second flush takes the place of the write.
    // Only a second failure with ENOSPC changes the answer; a retry that succeeds still returns
    // the first error.
    const bool again =
        size > 0 ? std::fwrite(rest, 1, size, stream_) == size : std::fflush(stream_) == 0;
    return !again && errno == ENOSPC ? ENOSPC : error;
}

Result File::Open(const std::wstring& path, FileAccess access, const std::wstring& shownName) {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    path_ = path;
    name_ = shownName.empty() ? path : shownName;
    const wchar_t* failed = access == FileAccess::Read ? L"cannot open" : L"cannot write";
    // FaultBefore gives an error number to fail with, or 0 to go ahead. It is asked before the
    // stream is touched, so a refused open creates nothing.
    if (const int refused = FaultBefore(FileStep::Open, path)) return Failure(failed, refused);
    errno = 0;
    stream_ = OpenStream(path, access);
    if (!stream_) return Failure(failed, errno ? errno : EINVAL);
    return Result::Success();
}

// held separates a file another run is writing from every other failure: Begin goes on to the next
// name in the first case and gives up in the second.
Result File::Take(const std::wstring& path, const std::wstring& shownName, bool& held) {
    held = false;
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    path_ = path;
    name_ = shownName.empty() ? path : shownName;
    if (const int refused = FaultBefore(FileStep::Open, path)) {
        return Failure(L"cannot write", refused);
    }
    errno = 0;
    switch (TakeStream(path, stream_)) {
        case Taken::Yes:
            return Result::Success();
        case Taken::Held:
            held = true;
            return Result::Failure(path + L" is being written by another run");
        case Taken::Failed:
            break;
    }
    return Failure(L"cannot write", errno ? errno : EIO);
}

Result File::Read(void* buffer, size_t count) {
    if (!stream_) return Failure(L"cannot read", EBADF);
    if (count == 0) return Result::Success();
    if (const int refused = FaultBefore(FileStep::Read, path_)) {
        return Failure(L"cannot read", refused);
    }
    errno = 0;
    if (std::fread(buffer, 1, count, stream_) == count) return Result::Success();
    if (std::ferror(stream_)) return Failure(L"cannot read", errno ? errno : EIO);
    // A short read without a stream error means the file ended first. There is no partial success:
    // the caller gets all count bytes or a failure.
    return Result::Failure(name_ + L" ends early");
}

Result File::Write(const void* data, size_t count) {
    if (!stream_) return Failure(L"cannot write", EBADF);
    if (count == 0) return Result::Success();
    if (const int refused = FaultBefore(FileStep::Write, path_)) {
        return Failure(L"cannot write", refused);
    }
    errno = 0;
    const size_t written = std::fwrite(data, 1, count, stream_);
    if (written == count) return Result::Success();
    // Only the part fwrite did not take is passed on: if 300 of 1000 bytes were written, the retry
    // starts at byte 300 with 700 left.
    return Failure(L"cannot write",
                   WriteError(static_cast<const char*>(data) + written, count - written));
}

Result File::CopyFrom(File& source, uint64_t count, std::span<uint8_t> buffer) {
    if (!stream_) return Failure(L"cannot write", EBADF);
    if (!source.stream_) return source.Failure(L"cannot read", EBADF);
    uint64_t copied = 0;
    if (const int refused = FaultBefore(FileStep::Read, source.path_)) {
        return source.Failure(L"cannot read", refused);
    }
    if (const int refused = FaultBefore(FileStep::Write, path_)) {
        return Failure(L"cannot write", refused);
    }
    errno = 0;
    // This may succeed with fewer than count bytes copied. The loop below moves the rest through
    // the buffer, and relies on both streams standing just after the copied part.
    if (!CopyBetweenStreams(source.stream_, stream_, count, copied)) {
        return Failure(L"cannot write", errno ? errno : EIO);
    }
    while (copied < count) {
        // An empty buffer would make every chunk 0 bytes and the loop endless. It is refused only
        // here, so a copy completed above needs no buffer.
        if (buffer.empty()) return Failure(L"cannot write", EINVAL);
        const auto chunk = static_cast<size_t>(std::min<uint64_t>(count - copied, buffer.size()));
        if (auto read = source.Read(buffer.data(), chunk); !read) return read;
        if (auto written = Write(buffer.data(), chunk); !written) return written;
        copied += chunk;
    }
    return Result::Success();
}

Result File::Seek(int64_t offset) {
    if (!stream_) return Failure(L"cannot read", EBADF);
    errno = 0;
    if (!SeekStream(stream_, offset)) return Failure(L"cannot seek in", errno ? errno : EIO);
    return Result::Success();
}

// Measures by seeking to the end and then returns to the earlier position, so it can be called
// between reads.
Result File::Length(int64_t& length) {
    if (!stream_) return Failure(L"cannot read", EBADF);
    errno = 0;
    const int64_t here = TellStream(stream_);
    if (here < 0 || std::fseek(stream_, 0, SEEK_END) != 0) {
        return Failure(L"cannot measure", errno ? errno : EIO);
    }
    length = TellStream(stream_);
    if (length < 0 || !SeekStream(stream_, here)) {
        return Failure(L"cannot measure", errno ? errno : EIO);
    }
    return Result::Success();
}

Result File::Flush() {
    if (!stream_) return Failure(L"cannot write", EBADF);
    if (const int refused = FaultBefore(FileStep::Flush, path_)) {
        return Failure(L"cannot write", refused);
    }
    errno = 0;
    if (std::fflush(stream_) != 0) return Failure(L"cannot write", WriteError(nullptr, 0));
    return Result::Success();
}

// Flushes separately before closing so that a full disk is recognised by WriteError, which needs
// an open stream. The stream is gone afterwards even when this fails.
Result File::Close() {
    if (!stream_) return Result::Success();
    if (auto flushed = Flush(); !flushed) {
        std::fclose(stream_);
        stream_ = nullptr;
        return flushed;
    }
    return Release();
}

Result File::Release() {
    if (!stream_) return Result::Success();
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    // Cleared even after a failed fclose, since the stream may not be used or closed again either
    // way.
    stream_ = nullptr;
    if (!closed) return Failure(L"cannot write", errno ? errno : EIO);
    return Result::Success();
}

// For "a.scr" the names run "a.scr.partial", "a.scr.1.partial", "a.scr.2.partial". They lie in the
// target's own folder.
std::wstring TemporaryName(const std::wstring& target, int n) {
    return n == 0 ? target + L".partial" : target + L"." + std::to_wstring(n) + L".partial";
}

Result ReplacingFile::Begin(const std::wstring& target) {
    Abandon();
    if (IsFolder(target)) return Result::Failure(L"cannot write " + target + L": it is a folder");
    // The first name nobody holds: a free one, or one a killed writer left, which is reused.
    // Only writers at work at the same time need names of their own, so a few suffice.
    constexpr int kMostWriters = 64;
    int n = 0;
    for (;; ++n) {
        if (n == kMostWriters) {
            return Result::Failure(L"cannot write " + target + L": " +
                                   std::to_wstring(kMostWriters) + L" other runs are writing it");
        }
        bool held = false;
        const std::wstring candidate = TemporaryName(target, n);
        // The target is passed as the shown name, so errors speak of the file the user asked for
        // and not of the temporary.
        if (auto taken = temp_.Take(candidate, target, held); taken) {
            // A nonempty tempPath_ means there is a temporary to commit or remove; Commit and
            // Abandon both go by it.
            tempPath_ = candidate;
            break;
        } else if (!held) {
            return taken;
        }
    }
    // Whatever killed writers left under the names that follow goes too; the names run on
    // without a gap but where a writer finished while a later one was still at work.
    for (int later = n + 1; later < kMostWriters; ++later) {
        const std::wstring candidate = TemporaryName(target, later);
        // The first name that does not exist ends the search, so a usual run looks at just one
        // name beyond its own.
        if (!Exists(candidate)) break;
        RemoveUnheld(candidate);
    }
    target_ = target;
    return Result::Success();
}

Result ReplacingFile::Commit() {
    if (tempPath_.empty()) return Result::Failure(L"nothing was written");
    if (auto flushed = temp_.Flush(); !flushed) {
        Abandon();
        return flushed;
    }
    // Moved while still held, so that nobody takes the finished file for a killed writer's.
    if (auto moved = MoveReplacing(tempPath_, target_); !moved) {
        Abandon();
        return moved;
    }
    // Forgotten as soon as the move has succeeded, so that a later Abandon does not try to remove
    // a file under the old temporary name.
    tempPath_.clear();
    target_.clear();
    return temp_.Release();
}

void ReplacingFile::Abandon() {
    // Removed while still held, for the same reason.
    if (!tempPath_.empty()) RemoveFile(tempPath_);
    temp_.Release();
    tempPath_.clear();
    target_.clear();
}

// Clears leftovers in a whole folder, whatever their targets were. A folder that cannot be opened
// or read further ends the work silently, and a name that cannot be converted is passed over.
void RemoveLeftTemporaries(const std::wstring& folder) {
    const auto native = NativePath(folder);
    if (!native) return;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(*native, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.ends_with(".partial")) continue;
        if (const auto path = WidePath(entry->path())) RemoveUnheld(*path);
    }
}

// The target is touched only by Commit, so a failure in Begin or Write leaves its old content as
// it was. A size of 0 gives an empty file.
Result WriteWholeFile(const std::wstring& target, const void* data, size_t size) {
    ReplacingFile file;
    if (auto begun = file.Begin(target); !begun) return begun;
    if (auto written = file.Write(data, size); !written) return written;
    return file.Commit();
}

}  // namespace varnex

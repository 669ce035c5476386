#include "common/file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/file_system.h"

namespace varnex {

File::~File() {
    if (stream_) std::fclose(stream_);
}

File::File(File&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (stream_) std::fclose(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
        name_ = std::move(other.name_);
    }
    return *this;
}

Result File::Failure(const wchar_t* what, int errorNumber) const {
    return Result::Failure(std::wstring(what) + L" " + name_ + L": " +
                           SystemErrorText(errorNumber));
}

Result File::Open(const std::wstring& path, FileAccess access, const std::wstring& shownName) {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    name_ = shownName.empty() ? path : shownName;
    errno = 0;
    stream_ = OpenStream(path, access);
    if (!stream_) {
        return Failure(access == FileAccess::Read ? L"cannot open" : L"cannot write",
                       errno ? errno : EINVAL);
    }
    return Result::Success();
}

Result File::Read(void* buffer, size_t count) {
    if (!stream_) return Failure(L"cannot read", EBADF);
    if (count == 0) return Result::Success();
    errno = 0;
    if (std::fread(buffer, 1, count, stream_) == count) return Result::Success();
    if (std::ferror(stream_)) return Failure(L"cannot read", errno ? errno : EIO);
    return Result::Failure(name_ + L" ends early");
}

Result File::Write(const void* data, size_t count) {
    if (!stream_) return Failure(L"cannot write", EBADF);
    if (count == 0) return Result::Success();
    errno = 0;
    if (std::fwrite(data, 1, count, stream_) == count) return Result::Success();
    return Failure(L"cannot write", errno ? errno : EIO);
}

Result File::CopyFrom(File& source, uint64_t count, std::span<uint8_t> buffer) {
    if (!stream_) return Failure(L"cannot write", EBADF);
    if (!source.stream_) return source.Failure(L"cannot read", EBADF);
    uint64_t copied = 0;
    errno = 0;
    if (!CopyBetweenStreams(source.stream_, stream_, count, copied)) {
        return Failure(L"cannot write", errno ? errno : EIO);
    }
    while (copied < count) {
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

Result File::Close() {
    if (!stream_) return Result::Success();
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed) return Failure(L"cannot write", flushError ? flushError : EIO);
    if (!closed) return Failure(L"cannot write", errno ? errno : EIO);
    return Result::Success();
}

Result ReplacingFile::Begin(const std::wstring& target) {
    Abandon();
    if (IsFolder(target)) return Result::Failure(L"cannot write " + target + L": it is a folder");
    // A name of its own that no file holds yet, so that no other file is overwritten on the way.
    std::wstring candidate = target + L".partial";
    for (int n = 1; Exists(candidate); ++n) {
        candidate = target + L"." + std::to_wstring(n) + L".partial";
    }
    if (auto opened = temp_.Open(candidate, FileAccess::Write, target); !opened) return opened;
    target_ = target;
    tempPath_ = std::move(candidate);
    return Result::Success();
}

Result ReplacingFile::Commit() {
    if (tempPath_.empty()) return Result::Failure(L"nothing was written");
    if (auto closed = temp_.Close(); !closed) {
        Abandon();
        return closed;
    }
    if (auto moved = MoveReplacing(tempPath_, target_); !moved) {
        Abandon();
        return moved;
    }
    tempPath_.clear();
    target_.clear();
    return Result::Success();
}

void ReplacingFile::Abandon() {
    temp_.Close();
    if (!tempPath_.empty()) RemoveFile(tempPath_);
    tempPath_.clear();
    target_.clear();
}

Result WriteWholeFile(const std::wstring& target, const void* data, size_t size) {
    ReplacingFile file;
    if (auto begun = file.Begin(target); !begun) return begun;
    if (auto written = file.Write(data, size); !written) return written;
    return file.Commit();
}

}  // namespace varnex

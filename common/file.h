#pragma once
// Files opened by wide paths, closed by their owners, with every failure reported as a Result.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/file_stream.h"
#include "common/result.h"

namespace varnex {

class File {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // `shownName` is the name that failure reasons carry; the path itself when empty.
    Result Open(const std::wstring& path, FileAccess access, const std::wstring& shownName = {});
    // Opens `path` for writing when no other writer holds it, and holds it until closed (see
    // TakeStream). `held` tells a file held elsewhere, which is not a failure of its own.
    Result Take(const std::wstring& path, const std::wstring& shownName, bool& held);
    bool IsOpen() const { return stream_ != nullptr; }

    // Exactly `count` bytes, or a failure that says whether the file ended early.
    Result Read(void* buffer, size_t count);
    Result Write(const void* data, size_t count);
    // Appends the `count` bytes that follow `source`'s position: copied by the system where it
    // can, else through `buffer`.
    Result CopyFrom(File& source, uint64_t count, std::span<uint8_t> buffer);
    Result Seek(int64_t offset);
    Result Length(int64_t& length);

    // Hands the buffered bytes to the system.
    Result Flush();
    // Closing a written file is where the last buffered bytes reach the disk, so its outcome
    // matters; the destructor closes too but cannot report.
    Result Close();

  private:
    friend class ReplacingFile;

    Result Failure(const wchar_t* what, int errorNumber) const;
    // The error of a write or flush that failed, `rest` being the `size` bytes it did not write.
    int WriteError(const void* rest, size_t size);
    // Closes a flushed file.
    Result Release();

    std::FILE* stream_ = nullptr;
    std::wstring path_;
    std::wstring name_;
};

// A file written under a temporary name in its target's folder and moved over the target only
// when it is complete: a failed or abandoned write leaves an earlier target exactly as it was, and
// a process killed while writing leaves at most its temporary file beside the target. The
// temporary is held for as long as it is written, so the next write to the same target reuses or
// removes what a killed writer left, and steps around a temporary that a live writer still holds.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    ~ReplacingFile() { Abandon(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    Result Begin(const std::wstring& target);
    Result Write(const void* data, size_t count) { return temp_.Write(data, count); }
    Result CopyFrom(File& source, uint64_t count, std::span<uint8_t> buffer) {
        return temp_.CopyFrom(source, count, buffer);
    }
    Result Commit();
    // Drops the temporary file; the target keeps its earlier content, if it had one.
    void Abandon();

    // The temporary file's path while a write is under way.
    const std::wstring& TemporaryPath() const { return tempPath_; }

  private:
    File temp_;
    std::wstring target_;
    std::wstring tempPath_;
};

// The name of the temporary file of the `n`th writer to `target` at one time, from 0.
std::wstring TemporaryName(const std::wstring& target, int n);

// Removes the temporary files in `folder` that writers killed midway left and nobody holds.
void RemoveLeftTemporaries(const std::wstring& folder);

// The whole of `data` as the new content of `target`, through a ReplacingFile.
Result WriteWholeFile(const std::wstring& target, const void* data, size_t size);

}  // namespace varnex

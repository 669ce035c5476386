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
    bool IsOpen() const { return stream_ != nullptr; }

    // Exactly `count` bytes, or a failure that says whether the file ended early.
    Result Read(void* buffer, size_t count);
    Result Write(const void* data, size_t count);
    // Appends the `count` bytes that follow `source`'s position: copied by the system where it
    // can, else through `buffer`.
    Result CopyFrom(File& source, uint64_t count, std::span<uint8_t> buffer);
    Result Seek(int64_t offset);
    Result Length(int64_t& length);

    // Closing a written file is where the last buffered bytes reach the disk, so its outcome
    // matters; the destructor closes too but cannot report.
    Result Close();

  private:
    Result Failure(const wchar_t* what, int errorNumber) const;

    std::FILE* stream_ = nullptr;
    std::wstring name_;
};

// A file written under a temporary name in its target's folder and moved over the target only
// when it is complete: a failed or abandoned write leaves an earlier target exactly as it was.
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

  private:
    File temp_;
    std::wstring target_;
    std::wstring tempPath_;
};

// The whole of `data` as the new content of `target`, through a ReplacingFile.
Result WriteWholeFile(const std::wstring& target, const void* data, size_t size);

}  // namespace varnex

#pragma once
// The system's part beneath File: opening a C stream by a wide path and 64-bit positions.

#include <cstdint>
#include <cstdio>
#include <string>

namespace varnex {

enum class FileAccess {
    Read,
    Write,  // created when missing, emptied when present
};

// Null on failure, with errno set.
std::FILE* OpenStream(const std::wstring& path, FileAccess access);

enum class Taken {
    Yes,
    Held,    // another writer, in this process or another, holds the file
    Failed,  // errno says why
};

// Opens `path` for writing, created or emptied, only when no other writer holds it, and holds it
// itself until the stream is closed: an exclusive lock on Linux, a share mode on Windows. While
// held the file may be moved to another name or removed by this process, and nobody else takes
// it. `stream` is set when the outcome is Yes.
Taken TakeStream(const std::wstring& path, std::FILE*& stream);

// Removes `path` when no writer holds it. False when it is held or cannot be removed.
bool RemoveUnheld(const std::wstring& path);

bool SeekStream(std::FILE* stream, int64_t offset);

// -1 on failure.
int64_t TellStream(std::FILE* stream);

// Lets the system copy up to `count` bytes from `from`'s position to `to`'s without passing them
// through this process, and sets `copied` to how many it copied (0 where it cannot); both streams
// then stand behind the copied bytes. False when that left a stream unusable.
bool CopyBetweenStreams(std::FILE* from, std::FILE* to, uint64_t count, uint64_t& copied);

}  // namespace varnex

#pragma once
// Questions about paths and whole-file moves, for wide paths on every system.

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace varnex {

// The path as the system's file functions take it; nothing when it cannot be named there.
std::optional<std::filesystem::path> NativePath(const std::wstring& path);

// The wide path of a name the system gave; nothing when it cannot be read as one.
std::optional<std::wstring> WidePath(const std::filesystem::path& native);

bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// Creates one folder inside an existing one; fails when anything of that name is there already.
Result CreateFolder(const std::wstring& path);
// Creates the folder and every missing folder above it; succeeds when it is there already.
Result CreateFolders(const std::wstring& path);

Result RemoveFile(const std::wstring& path);

// Moves `from` over `to` in one step, replacing a file already named `to`. Both lie in the same
// folder, so nothing is copied.
Result MoveReplacing(const std::wstring& from, const std::wstring& to);

// The system's description of a C library error number.
std::wstring SystemErrorText(int errorNumber);

}  // namespace varnex

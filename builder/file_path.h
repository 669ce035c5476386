#pragma once
// Wide paths as the file functions of the running system take them: unchanged on Windows, UTF-8
// bytes elsewhere, whatever the process locale says.

#include <filesystem>
#include <string>

namespace builder {

std::filesystem::path FilePath(const std::wstring& path);

}  // namespace builder

#pragma once
// Where a row's pictures go: a fresh folder named after the movie inside the output folder, and
// one file per frame named after the movie and the frame's number.

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"

namespace capture {

// The movie's file name less its last four characters (the extension with its dot, whatever they
// are); a name shorter than that is taken whole.
std::wstring BaseName(const std::wstring& moviePath);

// Whether Windows can hold a folder or file named `name` (plus a suffix of ours) as that very
// name: not empty, no reserved character, no device name, no trailing dot or blank, which Windows
// would silently drop and so land in another folder.
varnex::Result CheckFolderName(const std::wstring& name);

// `outputFolder` (ending with a separator) + base name, or, when anything of that name exists,
// the base name followed by (2), (3), ...: the first name nothing uses. Ends with a separator.
// Nothing when every number up to 32767 is taken.
std::optional<std::wstring> FreeFolder(const std::wstring& outputFolder, const std::wstring& base);

// folder + base + "_第" + n + "帧." + extension
std::wstring FrameFileName(const std::wstring& folder, const std::wstring& base, int16_t frame,
                           const std::wstring& extension = L"bmp");

}  // namespace capture

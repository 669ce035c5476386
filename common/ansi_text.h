#pragma once
// The byte form of texts in files that store them in the system's ANSI code page (the splitter's
// index). Where a system has no ANSI code page the bytes are UTF-8.

#include <optional>
#include <string>

namespace varnex {

// Nothing when the text cannot be stored exactly: a path that came back altered would name
// another file.
std::optional<std::string> AnsiFromWide(const std::wstring& text);

// Nothing when the bytes are not a valid text of the code page.
std::optional<std::wstring> WideFromAnsi(const std::string& bytes);

}  // namespace varnex

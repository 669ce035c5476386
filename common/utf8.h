#pragma once
// UTF-8 as the byte form of wide texts where a system stores names and texts as bytes.

#include <optional>
#include <string>
#include <string_view>

namespace varnex {

// Nothing when the text holds something that is not a character (a lone surrogate, a value
// beyond U+10FFFF), because such a text would not read back as it was.
std::optional<std::string> Utf8FromWide(std::wstring_view text);

// Nothing when the bytes are not well-formed UTF-8 (overlong forms and surrogates included).
std::optional<std::wstring> WideFromUtf8(std::string_view bytes);

}  // namespace varnex

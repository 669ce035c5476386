#pragma once
// The texts of text tags: UTF-8 from version 6 on, the Windows Latin-1 page before.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace movie {

// The bytes up to the first zero byte.
std::span<const uint8_t> TrimZeros(std::span<const uint8_t> bytes);
// A text of a movie of `version` as UTF-8.
std::string TextToUtf8(std::span<const uint8_t> bytes, uint8_t version);
std::string TextToUtf8(std::string_view text, uint8_t version);
// Code points of UTF-8 text; malformed bytes read as U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace movie

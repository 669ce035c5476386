#pragma once
// Reading numbers out of texts typed by users, the lenient way classic Windows programs do.

#include <cstdint>
#include <optional>
#include <string>

namespace varnex {

// The number at the start of `text`: blanks, tabs and line feeds are skipped wherever they stand;
// an optional sign, digits, an optional decimal point with digits and an optional exponent are read
// up to the first other character; "&H" and "&O" prefixes read hexadecimal and octal. A text
// without a leading number gives 0.
double LenientNumber(const std::wstring& text);

// `value` rounded to the nearest whole number, halves to the even neighbour; nothing when the
// result does not fit a 32-bit signed integer (or the value is not a number).
std::optional<int32_t> WholeInt32(double value);

// The same for 16-bit signed targets.
std::optional<int16_t> WholeInt16(double value);

}  // namespace varnex

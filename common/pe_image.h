#pragma once
// The extent of a Windows program file as its own headers declare it. A program linked without a
// symbol table ends exactly where its last section's raw data ends, so anything after that extent
// was appended to the file later (a screensaver's movie, for instance).

#include <cstdint>
#include <optional>
#include <span>

namespace varnex {

// How many leading bytes of a program file the headers need at most; callers read this much (or
// the whole file when it is shorter) and pass it to ExecutableImageLength.
constexpr std::size_t kExecutableHeadBytes = 64 * 1024;

// max(PointerToRawData + SizeOfRawData) over the sections that have raw data, read from the head of
// a PE file; nothing when the bytes are not a well-formed PE header or the section table does not
// fit inside `head`.
std::optional<uint64_t> ExecutableImageLength(std::span<const uint8_t> head);

}  // namespace varnex

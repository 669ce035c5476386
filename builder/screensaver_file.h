#pragma once
// A screensaver file: the player program byte for byte, the movie byte for byte, then a fixed
// 47-byte trailer. Nothing marks where the movie starts; the player finds it at its own length.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace builder {

inline constexpr std::array<uint8_t, 47> kTrailer = {0x01, 0x89, 0x03, 0x00};

// Where the builder program carries the two blobs it writes around every movie.
inline constexpr wchar_t kResourceType[] = L"CUSTOM";
inline constexpr int kPlayerResource = 101;
inline constexpr int kTrailerResource = 102;

// The whole content of the file at `path`, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path);
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// `parts` one after another as the new content of `target`, written under a temporary name in the
// same folder and moved over the target once complete.
varnex::Result WriteReplacing(const std::filesystem::path& target,
                              std::initializer_list<std::span<const uint8_t>> parts);

// Whether `player` can head a screensaver: a program image that ends exactly where its own
// headers say, so the player finds the movie right behind itself.
varnex::Result CheckPlayerImage(std::span<const uint8_t> player);

// Writes player, movie and trailer to `path` through WriteReplacing, so a failed write neither
// leaves a partial file nor destroys a good earlier one.
varnex::Result WriteScreensaver(const std::wstring& path, std::span<const uint8_t> player,
                                std::span<const uint8_t> movie, std::span<const uint8_t> trailer);

// The same layout made from files, without holding them in memory: `player` must be a program
// image that ends at its last section.
varnex::Result PackFiles(const std::filesystem::path& player, const std::filesystem::path& movie,
                         const std::filesystem::path& target);

// The movie inside a screensaver file: what lies between the player image (its length read from
// the file's own program headers) and the trailer; nothing when the file does not end with the
// trailer or has no program at its head.
std::optional<std::vector<uint8_t>> MovieOfScreensaver(std::span<const uint8_t> screensaver);

}  // namespace builder

#pragma once
// A screensaver file: the player program byte for byte, the movie byte for byte, then a fixed
// 47-byte trailer. Nothing marks where the movie starts; the player finds it at its own length.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/file.h"
#include "common/result.h"

namespace builder {

inline constexpr std::array<uint8_t, 47> kTrailer = {0x01, 0x89, 0x03, 0x00};

// Where the builder program carries the two blobs it writes around every movie.
inline constexpr wchar_t kResourceType[] = L"CUSTOM";
inline constexpr int kPlayerResource = 101;
inline constexpr int kTrailerResource = 102;

// Files are copied through a buffer this large, made once per writer: a movie of a few megabytes
// then costs a handful of reads and writes. Where the system copies between files by itself the
// buffer is never touched, so a process that packs a single movie pays nothing for its size.
inline constexpr size_t kCopyChunk = size_t{1} << 20;

// The whole content of the file at `path`, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path);
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);
// The same, with why it could not be read in `problem`.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path, std::wstring& problem);

// `parts` one after another as the new content of `target`, written under a temporary name in the
// same folder and moved over the target once complete.
varnex::Result WriteReplacing(const std::wstring& target,
                              std::initializer_list<std::span<const uint8_t>> parts);

// Whether `player` can head a screensaver: a program image that ends exactly where its own
// headers say, so the player finds the movie right behind itself.
varnex::Result CheckPlayerImage(std::span<const uint8_t> player);
// The same for a player file of `fileLength` bytes of which `head` holds the start (the headers).
varnex::Result CheckPlayerImage(std::span<const uint8_t> head, uint64_t fileLength);

// The two blobs of one build run, loaded and checked once for all the screensavers it writes.
class ScreensaverWriter {
  public:
    // The player image's bytes, as the builder carries them.
    ScreensaverWriter(std::vector<uint8_t> player, std::vector<uint8_t> trailer);
    // A player image file, checked once here and copied from its file into every screensaver: a
    // process that writes one screensaver then never holds the whole image in memory.
    explicit ScreensaverWriter(const std::wstring& playerFile);

    // Success when the blobs can make screensavers; otherwise why every Write fails.
    const varnex::Result& Usable() const { return usable_; }

    // Player, the movie file's bytes and the trailer as the new content of `target`. The movie
    // is streamed, never held whole, and the file is written under a temporary name and moved
    // over the target once complete: a failed write neither leaves a partial file nor destroys
    // a good earlier one, and a target that names the movie itself is rebuilt from the movie's
    // old content.
    varnex::Result Write(const std::wstring& movie, const std::wstring& target);

  private:
    varnex::Result CopyInto(const std::wstring& path, int64_t expectedLength,
                            varnex::ReplacingFile& out);

    std::vector<uint8_t> player_;
    std::wstring playerFile_;  // when set, the player is copied from here
    int64_t playerLength_ = 0;
    std::vector<uint8_t> trailer_;
    varnex::Result usable_;
    std::unique_ptr<uint8_t[]> buffer_;  // kCopyChunk bytes, made at the first write
};

// The movie inside a screensaver file: what lies between the player image (its length read from
// the file's own program headers) and the trailer; nothing when the file does not end with the
// trailer or has no program at its head.
std::optional<std::vector<uint8_t>> MovieOfScreensaver(std::span<const uint8_t> screensaver);

// Writes the movie inside the screensaver file `from` as the new content of `to`.
varnex::Result UnpackScreensaver(const std::wstring& from, const std::wstring& to);

}  // namespace builder

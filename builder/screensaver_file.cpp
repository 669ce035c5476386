/*
 * Builds screensaver files by joining player, movie and trailer, and takes the movie out of them
 * again. A writer checks its player once when constructed and keeps the outcome, which each Write
 * consults first. Output goes through a ReplacingFile that is begun, filled in order and committed
 * last, so a return before the commit leaves the target's old content in place. Unpacking relies
 * on the same rule as the check on the player: the image's own headers tell its length, and the
 * movie begins right there.
 */
#include "builder/screensaver_file.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "builder/file_path.h"
#include "common/file.h"
#include "common/file_system.h"
#include "common/pe_image.h"

namespace builder {

namespace fs = std::filesystem;

// Only converts the path; a path without a wide form gives nothing, like an unreadable file.
std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& file) {
    const auto path = varnex::WidePath(file);
    if (!path) return std::nullopt;
    return ReadWholeFile(*path);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path) {
    std::wstring ignored;
    return ReadWholeFile(path, ignored);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path, std::wstring& problem) {
    if (varnex::IsFolder(path)) {
        problem = path + L" is a folder";
        return std::nullopt;
    }
    varnex::File in;
    int64_t length = 0;
    // Each step runs only if the one before succeeded, so the single test below covers opening,
    // measuring and reading, and `read` holds the first cause.
    varnex::Result read = in.Open(path, varnex::FileAccess::Read);
    if (read) read = in.Length(length);
    std::vector<uint8_t> bytes;
    if (read) {
        bytes.resize(static_cast<size_t>(length));
        read = in.Read(bytes.data(), bytes.size());
    }
    if (!read) {
        problem = read.reason;
        return std::nullopt;
    }
    return bytes;
}

varnex::Result CheckPlayerImage(std::span<const uint8_t> head, uint64_t fileLength) {
    const auto length = varnex::ExecutableImageLength(head);
    if (!length) return varnex::Result::Failure(L"the player image is not a Windows program");
    // Both directions are refused. If the headers describe 200704 bytes and the file has 200710,
    // the 6 extra bytes would later be taken for the start of the movie.
    if (*length != fileLength) {
        return varnex::Result::Failure(L"the player image carries bytes behind its last section");
    }
    return varnex::Result::Success();
}

varnex::Result CheckPlayerImage(std::span<const uint8_t> player) {
    return CheckPlayerImage(player, player.size());
}

// The spans are only views, so their owners must outlive the call. The parts are written in list
// order.
varnex::Result WriteReplacing(const std::wstring& target,
                              std::initializer_list<std::span<const uint8_t>> parts) {
    varnex::ReplacingFile out;
    if (auto begun = out.Begin(target); !begun) return begun;
    for (const auto part : parts) {
        if (auto written = out.Write(part.data(), part.size()); !written) return written;
    }
    return out.Commit();
}

ScreensaverWriter::ScreensaverWriter(std::vector<uint8_t> player, std::vector<uint8_t> trailer)
    : player_(std::move(player)), trailer_(std::move(trailer)) {
    // Checks the member, because the parameter `player` has already been moved from. playerFile_
    // stays empty in this constructor, which is how Write knows to use the bytes in memory.
    usable_ = CheckPlayerImage(player_);
    if (usable_ &&
        !std::equal(trailer_.begin(), trailer_.end(), kTrailer.begin(), kTrailer.end())) {
        usable_ = varnex::Result::Failure(L"the trailer is not the screensaver trailer");
    }
}

// Reads only the head of the player and keeps the file's full length, which the check needs now
// and CopyInto compares at each write. On failure usable_ holds the cause.
ScreensaverWriter::ScreensaverWriter(const std::wstring& playerFile)
    : playerFile_(playerFile), trailer_(kTrailer.begin(), kTrailer.end()) {
    varnex::File in;
    usable_ = in.Open(playerFile, varnex::FileAccess::Read);
    if (usable_) usable_ = in.Length(playerLength_);
    if (!usable_) return;
    // The headers lie within the head; a shorter file is read whole.
    std::vector<uint8_t> head(
        static_cast<size_t>(std::min<int64_t>(playerLength_, varnex::kExecutableHeadBytes)));
    usable_ = in.Read(head.data(), head.size());
    if (usable_) usable_ = CheckPlayerImage(head, static_cast<uint64_t>(playerLength_));
}

// Appends the whole file at `path` to `out`. A negative expectedLength accepts any length, as for
// movies; the player passes the length it was checked with, because the movie must start exactly
// there.
varnex::Result ScreensaverWriter::CopyInto(const std::wstring& path, int64_t expectedLength,
                                           varnex::ReplacingFile& out) {
    // A folder opens like a file on some systems and then reads as nothing at all.
    if (varnex::IsFolder(path)) return varnex::Result::Failure(path + L" is a folder");
    varnex::File in;
    if (auto opened = in.Open(path, varnex::FileAccess::Read); !opened) return opened;
    int64_t length = 0;
    if (auto measured = in.Length(length); !measured) return measured;
    if (expectedLength >= 0 && length != expectedLength) {
        return varnex::Result::Failure(path + L" changed since it was checked");
    }
    // Its pages are touched only where the system cannot copy between the files by itself.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kCopyChunk);
    const auto copied =
        out.CopyFrom(in, static_cast<uint64_t>(length), std::span(buffer_.get(), kCopyChunk));
    if (!copied) return copied;
    // Windows cannot move a file over one that is still open, and the target may be this file.
    return in.Close();
}

varnex::Result ScreensaverWriter::Write(const std::wstring& movie, const std::wstring& target) {
    if (!usable_) return usable_;
    // Refused before anything is written, so a missing movie costs no temporary file.
    if (!varnex::Exists(movie) || varnex::IsFolder(movie)) {
        return varnex::Result::Failure(L"cannot read the movie " + movie);
    }
    varnex::ReplacingFile out;
    if (auto begun = out.Begin(target); !begun) return begun;
    // The order of the three pieces is the file format: player, movie, trailer.
    if (playerFile_.empty()) {
        if (auto written = out.Write(player_.data(), player_.size()); !written) return written;
    } else if (auto copied = CopyInto(playerFile_, playerLength_, out); !copied) {
        return copied;
    }
    if (auto copied = CopyInto(movie, -1, out); !copied) return copied;
    if (auto written = out.Write(trailer_.data(), trailer_.size()); !written) return written;
    return out.Commit();
}

std::optional<std::vector<uint8_t>> MovieOfScreensaver(std::span<const uint8_t> screensaver) {
    const auto player = varnex::ExecutableImageLength(screensaver);
    // Headers may claim more sections than the file holds.
    if (!player || *player > screensaver.size() || screensaver.size() - *player < kTrailer.size()) {
        return std::nullopt;
    }
    // With a player of 200704 bytes in a file of 201751, the movie is 201751 - 200704 - 47 = 1000
    // bytes from offset 200704. A file with nothing between player and trailer yields an empty
    // movie, not a missing one.
    const auto movie = screensaver.subspan(static_cast<size_t>(*player),
                                           screensaver.size() - *player - kTrailer.size());
    const auto trailer = screensaver.last(kTrailer.size());
    if (!std::equal(trailer.begin(), trailer.end(), kTrailer.begin())) return std::nullopt;
    return std::vector<uint8_t>(movie.begin(), movie.end());
}

// Holds the whole of `from` in memory before `to` is begun, and begins `to` only once a movie has
// been found, so a file that is no screensaver leaves `to` untouched.
varnex::Result UnpackScreensaver(const std::wstring& from, const std::wstring& to) {
    std::wstring problem;
    const auto screensaver = ReadWholeFile(from, problem);
    if (!screensaver) return varnex::Result::Failure(problem);
    const auto movie = MovieOfScreensaver(*screensaver);
    if (!movie) {
        return varnex::Result::Failure(from +
                                       L" is not a screensaver: no player image and trailer");
    }
    return WriteReplacing(to, {*movie});
}

}  // namespace builder

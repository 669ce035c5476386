#include "builder/screensaver_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "builder/file_path.h"
#include "common/file.h"
#include "common/file_system.h"
#include "common/pe_image.h"

namespace builder {

namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path) {
    return ReadWholeFile(FilePath(path));
}

varnex::Result CheckPlayerImage(std::span<const uint8_t> player) {
    const auto length = varnex::ExecutableImageLength(player);
    if (!length) return varnex::Result::Failure(L"the player image is not a Windows program");
    if (*length != player.size()) {
        return varnex::Result::Failure(L"the player image carries bytes behind its last section");
    }
    return varnex::Result::Success();
}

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
    usable_ = CheckPlayerImage(player_);
    if (usable_ &&
        !std::equal(trailer_.begin(), trailer_.end(), kTrailer.begin(), kTrailer.end())) {
        usable_ = varnex::Result::Failure(L"the trailer is not the screensaver trailer");
    }
}

varnex::Result ScreensaverWriter::Write(const std::wstring& movie,
                                        const std::wstring& target) const {
    if (!usable_) return usable_;
    // A folder opens like a file on some systems and then reads as nothing at all.
    if (varnex::IsFolder(movie)) return varnex::Result::Failure(movie + L" is a folder");
    varnex::File in;
    if (auto opened = in.Open(movie, varnex::FileAccess::Read); !opened) return opened;
    int64_t length = 0;
    if (auto measured = in.Length(length); !measured) return measured;

    varnex::ReplacingFile out;
    if (auto begun = out.Begin(target); !begun) return begun;
    if (auto written = out.Write(player_.data(), player_.size()); !written) return written;
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyChunk);
    for (auto left = static_cast<uint64_t>(length); left > 0;) {
        const auto chunk = static_cast<size_t>(std::min<uint64_t>(left, kCopyChunk));
        if (auto read = in.Read(buffer.get(), chunk); !read) return read;
        if (auto written = out.Write(buffer.get(), chunk); !written) return written;
        left -= chunk;
    }
    if (auto written = out.Write(trailer_.data(), trailer_.size()); !written) return written;
    // Windows cannot move a file over one that is still open, and the target may be the movie.
    in.Close();
    return out.Commit();
}

std::optional<std::vector<uint8_t>> MovieOfScreensaver(std::span<const uint8_t> screensaver) {
    const auto player = varnex::ExecutableImageLength(screensaver);
    // Headers may claim more sections than the file holds.
    if (!player || *player > screensaver.size() || screensaver.size() - *player < kTrailer.size()) {
        return std::nullopt;
    }
    const auto movie = screensaver.subspan(static_cast<size_t>(*player),
                                           screensaver.size() - *player - kTrailer.size());
    const auto trailer = screensaver.last(kTrailer.size());
    if (!std::equal(trailer.begin(), trailer.end(), kTrailer.begin())) return std::nullopt;
    return std::vector<uint8_t>(movie.begin(), movie.end());
}

}  // namespace builder

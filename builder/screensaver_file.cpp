#include "builder/screensaver_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "builder/file_path.h"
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

namespace {

bool WriteAll(std::ofstream& out, std::span<const uint8_t> bytes) {
    if (!bytes.empty()) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return static_cast<bool>(out);
}

// Beside the target so the final rename stays within one folder (and one volume).
fs::path TemporaryNameFor(const fs::path& target) {
    fs::path temporary = target;
    temporary += ".partial";
    return temporary;
}

}  // namespace

varnex::Result WriteReplacing(const fs::path& target,
                              std::initializer_list<std::span<const uint8_t>> parts) {
    const fs::path temporary = TemporaryNameFor(target);
    std::error_code error;
    if (fs::is_directory(target, error)) return varnex::Result::Failure(L"the target is a folder");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return varnex::Result::Failure(L"cannot create a file in the target's folder");
        bool written = true;
        for (const auto part : parts) written = written && WriteAll(out, part);
        out.close();
        if (!written || !out) {
            fs::remove(temporary, error);
            return varnex::Result::Failure(L"cannot write the file");
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return varnex::Result::Failure(L"cannot replace the target");
    }
    return varnex::Result::Success();
}

varnex::Result WriteScreensaver(const std::wstring& path, std::span<const uint8_t> player,
                                std::span<const uint8_t> movie, std::span<const uint8_t> trailer) {
    return WriteReplacing(FilePath(path), {player, movie, trailer});
}

varnex::Result PackFiles(const fs::path& player, const fs::path& movie, const fs::path& target) {
    // Streamed through one small buffer: a command-line pack of many large movies then costs
    // no more memory traffic than copying the files.
    constexpr size_t kChunk = 256 * 1024;
    std::vector<char> buffer(kChunk);
    std::ifstream playerIn(player, std::ios::binary);
    if (!playerIn) return varnex::Result::Failure(L"cannot read the player image");
    playerIn.read(buffer.data(), static_cast<std::streamsize>(varnex::kExecutableHeadBytes));
    const auto head = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()),
                                               static_cast<size_t>(playerIn.gcount()));
    std::error_code error;
    const auto playerSize = fs::file_size(player, error);
    const auto length = varnex::ExecutableImageLength(head);
    if (error || !length || *length != playerSize) {
        return varnex::Result::Failure(
            L"the player image is not a program that ends at its last section");
    }
    std::ifstream movieIn(movie, std::ios::binary);
    if (!movieIn) return varnex::Result::Failure(L"cannot read the movie");

    const fs::path temporary = TemporaryNameFor(target);
    if (fs::is_directory(target, error)) return varnex::Result::Failure(L"the target is a folder");
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return varnex::Result::Failure(L"cannot create a file in the target's folder");
    const auto copy = [&](std::ifstream& in) {
        while (in && out) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            if (in.gcount() > 0) out.write(buffer.data(), in.gcount());
        }
        return in.eof() && !in.bad() && static_cast<bool>(out);
    };
    playerIn.clear();
    playerIn.seekg(0);
    bool written = copy(playerIn) && copy(movieIn);
    if (written) out.write(reinterpret_cast<const char*>(kTrailer.data()), kTrailer.size());
    out.close();
    if (!written || !out) {
        fs::remove(temporary, error);
        return varnex::Result::Failure(L"cannot write the screensaver");
    }
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return varnex::Result::Failure(L"cannot replace the target");
    }
    return varnex::Result::Success();
}

std::optional<std::vector<uint8_t>> MovieOfScreensaver(std::span<const uint8_t> screensaver) {
    const auto player = varnex::ExecutableImageLength(screensaver);
    if (!player || screensaver.size() - *player < kTrailer.size()) return std::nullopt;
    const auto movie = screensaver.subspan(static_cast<size_t>(*player),
                                           screensaver.size() - *player - kTrailer.size());
    const auto trailer = screensaver.last(kTrailer.size());
    if (!std::equal(trailer.begin(), trailer.end(), kTrailer.begin())) return std::nullopt;
    return std::vector<uint8_t>(movie.begin(), movie.end());
}

}  // namespace builder

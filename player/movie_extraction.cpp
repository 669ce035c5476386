#include "player/movie_extraction.h"

#include <fstream>
#include <optional>
#include <vector>

#include "common/number_text.h"
#include "common/pe_image.h"

namespace player {

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

std::optional<uint64_t> FileLength(const std::filesystem::path& file) {
    std::error_code error;
    const uintmax_t length = std::filesystem::file_size(file, error);
    if (error) return {};
    return length;
}

// Up to `count` bytes at `offset`; fewer at the end of the file, none when it cannot be read.
std::vector<uint8_t> ReadAt(const std::filesystem::path& file, uint64_t offset, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return {};
    std::vector<uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool MovieStartsAt(const std::filesystem::path& file, uint64_t offset) {
    const std::vector<uint8_t> head = ReadAt(file, offset, 3);
    if (head.size() < 3 || head[1] != 'W' || head[2] != 'S') return false;
    return head[0] == 'F' || head[0] == 'C' || head[0] == 'Z';
}

enum class CopyOutcome { NotStarted, Broken, Done };

// Writes bytes [offset, end) of `source` to `target`, created or cut to length 0 first. Broken
// means `target` was opened and may hold part of the bytes.
CopyOutcome CopyTail(const std::filesystem::path& source, uint64_t offset,
                     const std::filesystem::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return CopyOutcome::NotStarted;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return CopyOutcome::NotStarted;
    const std::optional<uint64_t> length = FileLength(source);
    if (length && offset < *length) {
        in.seekg(static_cast<std::streamoff>(offset));
        std::vector<char> chunk(kCopyChunk);
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const std::streamsize got = in.gcount();
            if (got <= 0) break;
            if (!out.write(chunk.data(), got)) return CopyOutcome::Broken;
        }
        if (in.bad()) return CopyOutcome::Broken;
    }
    out.close();
    return out.fail() ? CopyOutcome::Broken : CopyOutcome::Done;
}

}  // namespace

uint64_t FindMovieOffset(const std::wstring& setting, const std::filesystem::path& screensaver) {
    std::optional<uint64_t> fromSetting;
    if (!setting.empty()) {
        const std::optional<int32_t> whole = varnex::WholeInt32(varnex::LenientNumber(setting));
        if (whole && *whole >= 0) fromSetting = static_cast<uint64_t>(*whole);
    }
    if (fromSetting && MovieStartsAt(screensaver, *fromSetting)) return *fromSetting;

    const std::vector<uint8_t> head = ReadAt(screensaver, 0, varnex::kExecutableHeadBytes);
    if (const std::optional<uint64_t> image = varnex::ExecutableImageLength(head)) return *image;
    return fromSetting.value_or(0);
}

std::filesystem::path MovieFileIn(const std::filesystem::path& folder,
                                  const std::filesystem::path& programFile) {
    std::filesystem::path name = programFile.stem();
    name += L".swf";
    return folder / name;
}

Extraction ExtractMovie(const std::filesystem::path& programFile, const std::wstring& setting,
                        const std::filesystem::path& tempFolder) {
    Extraction result;
    if (!FileLength(programFile)) return result;
    result.offset = FindMovieOffset(setting, programFile);

    std::vector<std::filesystem::path> places{MovieFileIn(programFile.parent_path(), programFile)};
    if (!tempFolder.empty()) places.push_back(MovieFileIn(tempFolder, programFile));
    for (const std::filesystem::path& place : places) {
        // A program file named like its own movie file would be cut to nothing by the copy.
        if (place == programFile) continue;
        const CopyOutcome outcome = CopyTail(programFile, result.offset, place);
        if (outcome == CopyOutcome::Done) {
            result.movieFile = place;
            return result;
        }
        if (outcome == CopyOutcome::Broken) {
            std::error_code ignored;
            std::filesystem::remove(place, ignored);
        }
    }
    return result;
}

}  // namespace player

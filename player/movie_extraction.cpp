#include "player/movie_extraction.h"

#include <fstream>
#include <optional>
#include <vector>

#include "common/file.h"
#include "common/file_system.h"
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

// Bytes [offset, end) of `source` as the new content of `target`, written under a temporary name
// and moved into place once complete: a failed copy leaves nothing of its own behind, and a file
// left at `target` by an earlier run is replaced only by a whole movie.
varnex::Result CopyTail(const std::filesystem::path& source, uint64_t offset,
                        const std::filesystem::path& target) {
    const auto from = varnex::WidePath(source);
    const auto to = varnex::WidePath(target);
    if (!from || !to) return varnex::Result::Failure(L"a path cannot be named on this system");
    varnex::File in;
    if (auto opened = in.Open(*from, varnex::FileAccess::Read); !opened) return opened;
    int64_t length = 0;
    if (auto measured = in.Length(length); !measured) return measured;
    varnex::ReplacingFile out;
    if (auto begun = out.Begin(*to); !begun) return begun;
    if (offset < static_cast<uint64_t>(length)) {
        if (auto moved = in.Seek(static_cast<int64_t>(offset)); !moved) return moved;
        std::vector<uint8_t> buffer(kCopyChunk);
        const auto copied = out.CopyFrom(in, static_cast<uint64_t>(length) - offset, buffer);
        if (!copied) return copied;
    }
    if (auto closed = in.Close(); !closed) return closed;
    return out.Commit();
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
        if (CopyTail(programFile, result.offset, place)) {
            result.movieFile = place;
            return result;
        }
    }
    return result;
}

}  // namespace player

/*
 * Checks that a screensaver is exactly a player image, a movie's bytes and a fixed 47-byte
 * trailer, and that the movie can be cut out again. Players come from ProgramImage, and Concat
 * puts the expected files together. Tests that write to disk do so in their own TempDir: inputs go
 * in through WriteFile, a ScreensaverWriter builds the target, and FileBytes reads it back. The
 * failure tests look at the folder as well as the returned value, because a failed write must
 * neither alter an earlier target nor leave a partial file.
 */
#include "builder/screensaver_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_image.h"
#include "support/temp_dir.h"

namespace {

using builder_tests::In;
using builder_tests::ProgramImage;
namespace fs = std::filesystem;

// Written out by hand instead of copied from kTrailer, so the constant, the embedded file and the
// written screensavers are all measured against an independent value.
std::vector<uint8_t> ExpectedTrailer() {
    std::vector<uint8_t> t(47, 0);
    t[0] = 0x01;
    t[1] = 0x89;
    t[2] = 0x03;
    return t;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before the next line of a test reads them. Opening it also empties a file that already exists,
// which the tests use to replace inputs.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> FileBytes(const std::wstring& path) {
    return builder::ReadWholeFile(path).value();
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    return FileBytes(path.wstring());
}

TEST(ScreensaverFile, TrailerIsTheFixed47Bytes) {
    EXPECT_EQ(std::vector<uint8_t>(builder::kTrailer.begin(), builder::kTrailer.end()),
              ExpectedTrailer());
}

TEST(ScreensaverFile, TheTrailerFileEmbeddedByTheWindowsBuildMatches) {
    // The Windows build takes its trailer from a separate file, which has to be kept equal to the
    // constant by hand; this comparison catches the two drifting apart.
    const auto file = fs::path(VARNEX_SOURCE_DIR) / "builder/win32/trailer.bin";
    EXPECT_EQ(FileBytes(file), ExpectedTrailer());
}

builder::ScreensaverWriter Writer(const std::vector<uint8_t>& player) {
    return builder::ScreensaverWriter(player, ExpectedTrailer());
}

TEST(ScreensaverFile, IsPlayerThenMovieThenTrailerByteForByte) {
    testing_support::TempDir dir;
    const auto player = ProgramImage(0x1234);
    auto writer = Writer(player);
    ASSERT_TRUE(writer.Usable());
    // Two full chunks and a rest of 3 bytes, so the copy loop has to go round again and finish on
    // a short read.
    std::vector<uint8_t> several(2 * builder::kCopyChunk + 3);  // crosses two copy chunks
    // i * 13 alone repeats every 256 bytes; adding i / 7 stretches that to 448, where 192 + 64
    // wraps to 0 again. Chunks swapped or copied twice are then more likely to show.
    for (size_t i = 0; i < several.size(); ++i) several[i] = static_cast<uint8_t>(i * 13 + i / 7);
    // The sizes cover the copy loop's edges: nothing to copy, far less than a chunk, exactly one
    // chunk, and several with a rest.
    const std::vector<std::vector<uint8_t>> movies = {
        {},
        {'F', 'W', 'S', 9, 0x10, 0, 0, 0},
        std::vector<uint8_t>(builder::kCopyChunk, 0xAB),
        several};
    // One writer serves all the movies and replaces the same target each time, so nothing from an
    // earlier movie may carry over.
    for (const auto& movie : movies) {
        WriteFile(dir.Path() / "movie.swf", movie);
        const auto out = In(dir, L"屏保.scr");
        ASSERT_TRUE(writer.Write(In(dir, L"movie.swf"), out));
        const auto bytes = FileBytes(out);
        EXPECT_EQ(bytes.size(), player.size() + movie.size() + 47);
        EXPECT_EQ(bytes, Concat({player, movie, ExpectedTrailer()}));
        // For the empty movie this asks for a result that is present and holds no bytes, which
        // differs from the missing result given for a file that is no screensaver.
        EXPECT_EQ(builder::MovieOfScreensaver(bytes), movie);
    }
    // The two entries are movie.swf and the target, both overwritten on each pass.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
        << "no temporary file may stay behind";
}

TEST(ScreensaverFile, RebuildingOverALongerFileLeavesNoTrace) {
    testing_support::TempDir dir;
    const auto out = dir.Path() / "a.scr";
    // Far longer than the 1024 + 6 + 47 = 1077 bytes written over it, so a target that was not cut
    // short would keep a tail of 0xEE.
    WriteFile(out, std::vector<uint8_t>(200000, 0xEE));
    const auto player = ProgramImage(0x400);
    const std::vector<uint8_t> movie = {'C', 'W', 'S', 1, 2, 3};
    WriteFile(dir.Path() / "a.swf", movie);
    auto writer = Writer(player);
    ASSERT_TRUE(writer.Write(In(dir, L"a.swf"), out.wstring()));
    const auto first = FileBytes(out);
    EXPECT_EQ(first, Concat({player, movie, ExpectedTrailer()}));
    ASSERT_TRUE(writer.Write(In(dir, L"a.swf"), out.wstring()));
    EXPECT_EQ(FileBytes(out), first);
}

TEST(ScreensaverFile, ATargetNamingItsOwnMovieIsBuiltFromTheMoviesOldBytes) {
    testing_support::TempDir dir;
    const auto player = ProgramImage(0x400);
    // Longer than one chunk, so a writer that opened the target directly would destroy the end of
    // the movie before reading it.
    std::vector<uint8_t> movie(builder::kCopyChunk + 100);
    for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<uint8_t>(i % 251);
    WriteFile(dir.Path() / "self.swf", movie);
    ASSERT_TRUE(Writer(player).Write(In(dir, L"self.swf"), In(dir, L"self.swf")));
    EXPECT_EQ(FileBytes(dir.Path() / "self.swf"), Concat({player, movie, ExpectedTrailer()}));
}

TEST(ScreensaverFile, AFailedWriteKeepsTheEarlierFileAndLeavesNoPartialOne) {
    testing_support::TempDir dir;
    auto writer = Writer(ProgramImage(0x400));
    WriteFile(dir.Path() / "m.swf", {9});
    // The parent folder is not there, and the writer is expected to fail instead of creating it.
    EXPECT_FALSE(writer.Write(In(dir, L"m.swf"), In(dir, L"missing/a.scr")));
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));

    // An unreadable movie (missing, or a folder) must not turn into a screensaver of nothing.
    const std::vector<uint8_t> good = {1, 2, 3};
    WriteFile(dir.Path() / "good.scr", good);
    fs::create_directory(dir.Path() / "folder.swf");
    for (const auto* movie : {L"none.swf", L"folder.swf"}) {
        EXPECT_FALSE(writer.Write(In(dir, movie), In(dir, L"good.scr"))) << movie;
        EXPECT_EQ(FileBytes(dir.Path() / "good.scr"), good) << movie;
    }

    fs::create_directory(dir.Path() / "folder.scr");
    // The target is an existing folder, which cannot be replaced by a file and must still be a
    // folder afterwards.
    EXPECT_FALSE(writer.Write(In(dir, L"m.swf"), In(dir, L"folder.scr")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder.scr"));

    // Runs after all the failures above, so one look at the folder covers the clean-up of each.
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    }
}

TEST(ScreensaverFile, APlayerImageFileGivesTheSameBytesAndIsCheckedOnce) {
    testing_support::TempDir dir;
    const auto player = ProgramImage(0x400 + builder::kCopyChunk);  // longer than a copy chunk
    std::vector<uint8_t> movie(builder::kCopyChunk + 7);
    for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<uint8_t>(i * 31);
    WriteFile(dir.Path() / "pavrel.scr", player);
    WriteFile(dir.Path() / "m.swf", movie);
    // Built from a path, the writer gets no trailer from the caller, yet its files must end in the
    // same 47 bytes.
    builder::ScreensaverWriter writer(In(dir, L"pavrel.scr"));
    ASSERT_TRUE(writer.Usable());
    for (const auto* name : {L"a.scr", L"b.scr"}) {
        ASSERT_TRUE(writer.Write(In(dir, L"m.swf"), In(dir, name)));
        EXPECT_EQ(FileBytes(In(dir, name)), Concat({player, movie, ExpectedTrailer()})) << name;
    }

    // A player file that changed after its check makes no screensaver and leaves none behind.
    WriteFile(dir.Path() / "pavrel.scr", ProgramImage(0x800));
    // The replacement is a well-formed image in its own right, so the refusal has to come from its
    // difference to the file that was checked.
    EXPECT_FALSE(writer.Write(In(dir, L"m.swf"), In(dir, L"c.scr")));
    EXPECT_FALSE(fs::exists(dir.Path() / "c.scr"));

    auto padded = player;
    // One byte past the end of the section is enough: the length given by the headers no longer
    // equals the file's.
    padded.push_back(0);
    WriteFile(dir.Path() / "padded.scr", padded);
    WriteFile(dir.Path() / "empty.scr", {});
    for (const auto* name : {L"padded.scr", L"empty.scr", L"none.scr"}) {
        builder::ScreensaverWriter refused(In(dir, name));
        EXPECT_FALSE(refused.Usable()) << name;
        EXPECT_FALSE(refused.Write(In(dir, L"m.swf"), In(dir, L"x.scr"))) << name;
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "x.scr"));
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    }
}

TEST(ScreensaverFile, AWriterWithABrokenPlayerOrTrailerWritesNothing) {
    testing_support::TempDir dir;
    WriteFile(dir.Path() / "m.swf", {1, 2, 3});
    auto padded = ProgramImage(0x400);
    padded.push_back(0);
    auto wrongTrailer = ExpectedTrailer();
    // Index 3 is the first of the zero bytes, so this shows that the trailer is compared beyond
    // its three marks.
    wrongTrailer[3] = 1;
    // Each entry spoils one input and keeps the other valid, so neither check can hide behind the
    // other.
    builder::ScreensaverWriter broken[] = {
        builder::ScreensaverWriter(padded, ExpectedTrailer()),
        builder::ScreensaverWriter({}, ExpectedTrailer()),
        builder::ScreensaverWriter(ProgramImage(0x400), wrongTrailer),
        builder::ScreensaverWriter(ProgramImage(0x400), {}),
    };
    for (auto& writer : broken) {
        EXPECT_FALSE(writer.Usable());
        // Write has to refuse by itself, for a caller that never asked Usable.
        EXPECT_FALSE(writer.Write(In(dir, L"m.swf"), In(dir, L"x.scr")));
        EXPECT_FALSE(fs::exists(dir.Path() / "x.scr"));
    }
}

TEST(ScreensaverFile, PlayerImageMustEndWhereItsHeadersSay) {
    auto player = ProgramImage(0x800);
    // The headers put the section at 0x200 with 0x600 bytes, which ends at 0x800, the length of
    // the image. One byte more or less must fail.
    EXPECT_TRUE(builder::CheckPlayerImage(player));
    auto longer = player;
    longer.push_back(0);
    EXPECT_FALSE(builder::CheckPlayerImage(longer));
    EXPECT_FALSE(builder::CheckPlayerImage(std::vector<uint8_t>(player.begin(), player.end() - 1)));
    // The right first two bytes but too short to hold the header offset at 0x3C, so the length
    // must be checked before that field is read.
    EXPECT_FALSE(builder::CheckPlayerImage(std::vector<uint8_t>{'M', 'Z'}));
    EXPECT_FALSE(builder::CheckPlayerImage({}));
}

TEST(ScreensaverFile, MovieOfAFileThatIsNoScreensaverIsNothing) {
    const auto player = ProgramImage(0x400);
    EXPECT_FALSE(builder::MovieOfScreensaver(Concat({player, {1, 2, 3}})));
    EXPECT_FALSE(builder::MovieOfScreensaver(std::vector<uint8_t>(5000, 0)));
    // Headers that claim more than the file holds.
    EXPECT_FALSE(builder::MovieOfScreensaver(std::span(player).first(0x300)));
    auto wrongTrailer = Concat({player, {1, 2, 3}, ExpectedTrailer()});
    // Only the very last byte is wrong, so the trailer has to be compared to its end.
    wrongTrailer.back() = 1;
    EXPECT_FALSE(builder::MovieOfScreensaver(wrongTrailer));
}

}  // namespace

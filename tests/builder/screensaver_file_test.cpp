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
    const auto file = fs::path(__FILE__).parent_path() / "../../builder/win32/trailer.bin";
    EXPECT_EQ(FileBytes(file), ExpectedTrailer());
}

TEST(ScreensaverFile, IsPlayerThenMovieThenTrailerByteForByte) {
    testing_support::TempDir dir;
    const auto player = ProgramImage(0x1234);
    const auto trailer = ExpectedTrailer();
    const std::vector<std::vector<uint8_t>> movies = {
        {}, {'F', 'W', 'S', 9, 0x10, 0, 0, 0}, std::vector<uint8_t>(100000, 0xAB)};
    for (const auto& movie : movies) {
        const auto out = In(dir, L"屏保.scr");
        ASSERT_TRUE(builder::WriteScreensaver(out, player, movie, trailer));
        const auto bytes = FileBytes(out);
        EXPECT_EQ(bytes.size(), player.size() + movie.size() + 47);
        EXPECT_EQ(bytes, Concat({player, movie, trailer}));
        EXPECT_EQ(builder::MovieOfScreensaver(bytes), movie);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "no temporary file may stay behind";
}

TEST(ScreensaverFile, RebuildingOverALongerFileLeavesNoTrace) {
    testing_support::TempDir dir;
    const auto out = dir.Path() / "a.scr";
    WriteFile(out, std::vector<uint8_t>(200000, 0xEE));
    const auto player = ProgramImage(0x400);
    const std::vector<uint8_t> movie = {'C', 'W', 'S', 1, 2, 3};
    ASSERT_TRUE(builder::WriteScreensaver(out.wstring(), player, movie, ExpectedTrailer()));
    const auto first = FileBytes(out);
    EXPECT_EQ(first, Concat({player, movie, ExpectedTrailer()}));
    ASSERT_TRUE(builder::WriteScreensaver(out.wstring(), player, movie, ExpectedTrailer()));
    EXPECT_EQ(FileBytes(out), first);
}

TEST(ScreensaverFile, AFailedWriteKeepsTheEarlierFileAndLeavesNoPartialOne) {
    testing_support::TempDir dir;
    const auto player = ProgramImage(0x400);
    EXPECT_FALSE(
        builder::WriteScreensaver(In(dir, L"missing/a.scr"), player, {}, ExpectedTrailer()));
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));

    // A folder squatting on the temporary name makes the write fail after the target exists.
    const auto out = dir.Path() / "good.scr";
    const std::vector<uint8_t> good = {1, 2, 3};
    WriteFile(out, good);
    fs::create_directory(dir.Path() / "good.scr.partial");
    EXPECT_FALSE(builder::WriteScreensaver(out.wstring(), player, std::vector<uint8_t>{9},
                                           ExpectedTrailer()));
    EXPECT_EQ(FileBytes(out), good);

    fs::create_directory(dir.Path() / "folder.scr");
    EXPECT_FALSE(builder::WriteScreensaver(In(dir, L"folder.scr"), player, std::vector<uint8_t>{9},
                                           ExpectedTrailer()));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder.scr"));
}

TEST(ScreensaverFile, PlayerImageMustEndWhereItsHeadersSay) {
    auto player = ProgramImage(0x800);
    EXPECT_TRUE(builder::CheckPlayerImage(player));
    auto longer = player;
    longer.push_back(0);
    EXPECT_FALSE(builder::CheckPlayerImage(longer));
    EXPECT_FALSE(builder::CheckPlayerImage(std::vector<uint8_t>(player.begin(), player.end() - 1)));
    EXPECT_FALSE(builder::CheckPlayerImage(std::vector<uint8_t>{'M', 'Z'}));
    EXPECT_FALSE(builder::CheckPlayerImage({}));
}

TEST(ScreensaverFile, MovieOfAFileThatIsNoScreensaverIsNothing) {
    const auto player = ProgramImage(0x400);
    EXPECT_FALSE(builder::MovieOfScreensaver(Concat({player, {1, 2, 3}})));
    EXPECT_FALSE(builder::MovieOfScreensaver(std::vector<uint8_t>(5000, 0)));
    auto wrongTrailer = Concat({player, {1, 2, 3}, ExpectedTrailer()});
    wrongTrailer.back() = 1;
    EXPECT_FALSE(builder::MovieOfScreensaver(wrongTrailer));
}

}  // namespace

namespace {

TEST(ScreensaverFile, PackingFromFilesGivesTheSameBytesAndRefusesWhatWouldBreak) {
    testing_support::TempDir dir;
    const auto player = ProgramImage(0x400 + 300000);  // longer than one copy chunk
    std::vector<uint8_t> movie(700001);
    for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<uint8_t>(i * 13);
    WriteFile(dir.Path() / "p.scr", player);
    WriteFile(dir.Path() / "m.swf", movie);
    WriteFile(dir.Path() / "out.scr", std::vector<uint8_t>(2000000, 0xEE));
    ASSERT_TRUE(
        builder::PackFiles(dir.Path() / "p.scr", dir.Path() / "m.swf", dir.Path() / "out.scr"));
    EXPECT_EQ(FileBytes(dir.Path() / "out.scr"), Concat({player, movie, ExpectedTrailer()}));

    auto padded = player;
    padded.push_back(0);
    WriteFile(dir.Path() / "padded.scr", padded);
    EXPECT_FALSE(
        builder::PackFiles(dir.Path() / "padded.scr", dir.Path() / "m.swf", dir.Path() / "x.scr"));
    EXPECT_FALSE(
        builder::PackFiles(dir.Path() / "p.scr", dir.Path() / "none.swf", dir.Path() / "x.scr"));
    EXPECT_FALSE(fs::exists(dir.Path() / "x.scr"));
    EXPECT_FALSE(fs::exists(dir.Path() / "x.scr.partial"));
}

}  // namespace

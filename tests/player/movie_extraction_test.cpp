#include "player/movie_extraction.h"

#include <gtest/gtest.h>

#include "player/program_image_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fx = player_fixture;

class MovieExtraction : public ::testing::Test {
  protected:
    MovieExtraction() {
        std::filesystem::create_directories(programDir());
        std::filesystem::create_directories(tempDir());
    }
    std::filesystem::path programDir() const { return dir_.Path() / "system"; }
    std::filesystem::path tempDir() const { return dir_.Path() / "temp"; }
    // A Chinese name, as screensavers often carry; spelled as UTF-8 because that is how the native
    // file system stores it.
    std::filesystem::path program() const { return programDir() / u8"海浪.scr"; }

    // A screensaver as the builder writes it: player image, movie, trailer.
    std::vector<uint8_t> Build(const std::vector<uint8_t>& movie) {
        auto file = fx::Concat({fx::PlayerImage(), movie, fx::Trailer()});
        fx::Write(program(), file);
        return file;
    }

    testing_support::TempDir dir_;
};

TEST_F(MovieExtraction, OffsetTrustsTheSettingOnlyWhereAMovieStarts) {
    const std::size_t image = fx::PlayerImage().size();  // 0x1600 = 5632
    Build(fx::Movie());
    struct Case {
        std::wstring setting;
        uint64_t offset;
    };
    const Case cases[] = {
        {L"5632", image},         // written for this player
        {L" 5632.4 ", image},     // the lenient parse rounds it
        {L"", image},             // never written by any host
        {L"32209", image},        // written for another player build: beyond this file
        {L"100", image},          // inside the image: no movie signature there
        {L"abc", image},          // no number: reads as 0, the image's own "MZ"
        {L"-20", image},          // cannot be an offset
        {L"99999999999", image},  // does not fit a whole number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player::FindMovieOffset(c.setting, program()), c.offset)
            << std::string(c.setting.begin(), c.setting.end());
    }
}

TEST_F(MovieExtraction, SettingWinsOverTheHeadersWhenItPointsAtAMovie) {
    // A player image with padding after its last section (as a separate strip leaves behind): the
    // host that wrote SCRStart knew the real length, the headers do not.
    auto padded = fx::PlayerImage();
    padded.resize(padded.size() + 14, 0);
    fx::Write(program(), fx::Concat({padded, fx::Movie(), fx::Trailer()}));
    EXPECT_EQ(player::FindMovieOffset(std::to_wstring(padded.size()), program()), padded.size());
    EXPECT_EQ(player::FindMovieOffset(L"", program()), fx::PlayerImage().size());
}

TEST_F(MovieExtraction, CompressedAndLzmaSignaturesCount) {
    for (const char first : {'C', 'Z'}) {
        auto movie = fx::Movie();
        movie[0] = static_cast<uint8_t>(first);
        auto padded = fx::PlayerImage();
        padded.resize(padded.size() + 8, 0);
        fx::Write(program(), fx::Concat({padded, movie, fx::Trailer()}));
        EXPECT_EQ(player::FindMovieOffset(std::to_wstring(padded.size()), program()), padded.size())
            << first;
    }
}

TEST_F(MovieExtraction, WithoutReadableHeadersTheSettingStandsAsItIs) {
    // Not a program at all: nothing to fall back on, so the setting (or 0) is all there is.
    const std::vector<uint8_t> junk(300, 0x5A);
    fx::Write(program(), junk);
    EXPECT_EQ(player::FindMovieOffset(L"", program()), 0u);
    EXPECT_EQ(player::FindMovieOffset(L"120", program()), 120u);
    EXPECT_EQ(player::FindMovieOffset(L"5000", program()), 5000u);

    const auto copied = player::ExtractMovie(program(), L"", tempDir());
    EXPECT_EQ(fx::Read(copied.movieFile), junk);
    const auto beyond = player::ExtractMovie(program(), L"5000", tempDir());
    ASSERT_FALSE(beyond.movieFile.empty());
    EXPECT_TRUE(fx::Read(beyond.movieFile).empty());
}

TEST_F(MovieExtraction, MovieFileBesideTheProgramHoldsMovieAndTrailer) {
    const auto movie = fx::Movie(100000);
    Build(movie);
    // A longer leftover from an earlier run must not survive.
    fx::Write(programDir() / u8"海浪.swf", std::vector<uint8_t>(300000, 1));

    const auto result = player::ExtractMovie(program(), L"", tempDir());
    EXPECT_EQ(result.movieFile, programDir() / u8"海浪.swf");
    EXPECT_EQ(fx::Read(result.movieFile), fx::Concat({movie, fx::Trailer()}));
}

TEST_F(MovieExtraction, EmptyMovieGivesJustTheTrailer) {
    Build({});
    const auto result = player::ExtractMovie(program(), L"", tempDir());
    EXPECT_EQ(fx::Read(result.movieFile), fx::Trailer());
}

TEST_F(MovieExtraction, FallsBackToTheTemporaryFolderUnderTheSameName) {
    const auto movie = fx::Movie();
    Build(movie);
    // Something that cannot be opened as a file stands where the movie file would go; it must be
    // left alone.
    std::filesystem::create_directory(programDir() / u8"海浪.swf");

    const auto result = player::ExtractMovie(program(), L"5632", tempDir());
    EXPECT_EQ(result.movieFile, tempDir() / u8"海浪.swf");
    EXPECT_EQ(fx::Read(result.movieFile), fx::Concat({movie, fx::Trailer()}));
    EXPECT_TRUE(std::filesystem::is_directory(programDir() / u8"海浪.swf"));
}

TEST_F(MovieExtraction, NoPlaceToWriteOrNothingToReadGivesNoMovieFile) {
    Build(fx::Movie());
    std::filesystem::create_directory(programDir() / u8"海浪.swf");
    EXPECT_TRUE(player::ExtractMovie(program(), L"", dir_.Path() / "missing").movieFile.empty());

    const auto missing = player::ExtractMovie(programDir() / L"gone.scr", L"", tempDir());
    EXPECT_TRUE(missing.movieFile.empty());
    EXPECT_FALSE(std::filesystem::exists(programDir() / L"gone.swf"));
}

TEST_F(MovieExtraction, AProgramNamedLikeItsMovieFileIsNeverCutDown) {
    const auto program = programDir() / L"odd.swf";
    const auto bytes = fx::Concat({fx::PlayerImage(), fx::Movie(), fx::Trailer()});
    fx::Write(program, bytes);
    const auto result = player::ExtractMovie(program, L"", tempDir());
    EXPECT_EQ(fx::Read(program), bytes);
    EXPECT_EQ(result.movieFile, tempDir() / L"odd.swf");
}

}  // namespace

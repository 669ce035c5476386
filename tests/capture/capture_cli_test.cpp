// varnex capture, run as a script would run it: the window's folders and file names, pictures the
// engine drew at the size asked for, and bad calls refused without a folder.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bitmap_reader.h"
#include "controls/headless_flash_control.h"
#include "movie/format/image_file.h"
#include "movie/format/sample_movie.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Contents;

// Gives each test a fresh folder holding the sample movie as intro.swf. A test runs the tool there
// through Varnex, then compares the pictures it left with EngineFrame, which draws the same frame
// inside the test process.
class VarnexCapture : public testing::Test {
  protected:
    void SetUp() override {
        const std::vector<uint8_t> sample = movie::SampleMovie();
        testing_support::Store(dir.Path() / "intro.swf", std::string(sample.begin(), sample.end()));
    }

    // Output is thrown away, so tests judge a run by its exit code and the files it leaves. The cd
    // makes relative names, and the output folder when --out is not given, land in the test's
    // folder.
    int Varnex(const std::string& arguments) const {
        const std::string command = "cd '" + dir.Path().string() + "' && '" VARNEX_CLI "' " +
                                    arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Playback is switched off first so that the frame asked for stays put until the picture is
    // taken. Move takes twips, 15 to a pixel: a width of 160 is passed as 2400.
    movie::Image EngineFrame(int frame, int width, int height) const {
        controls::HeadlessFlashControl swf;
        swf.SetPlaying(false);
        swf.Move(0, 0, width * 15, height * 15);
        swf.SetMovie((dir.Path() / "intro.swf").wstring());
        swf.GotoFrame(frame);
        return swf.Picture();
    }

    testing_support::TempDir dir;
};

TEST_F(VarnexCapture, WritesTheWindowsFilesAsTheEngineDrawsThem) {
    ASSERT_EQ(Varnex("capture intro.swf --first 1 --last 10 --interval 2 --size 160x120 --out shots"),
              0);
    // The interval is the number of frames left out between two pictures, so 2 means a step of 3:
    // 1, 4, 7, 10.
    for (const int frame : {1, 4, 7, 10}) {
        const auto file = dir.Path() / "shots" / "intro" / ("intro_第" + std::to_string(frame) + "帧.bmp");
        const auto saved = capture_tests::ReadBitmap(Contents(file));
        ASSERT_TRUE(saved) << file;
        // The bitmap has no alpha channel, so the engine's picture is made opaque before the bytes
        // are compared.
        EXPECT_TRUE(saved->rgba == capture_tests::Opaque(EngineFrame(frame, 160, 120)).rgba) << frame;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "shots" / "intro"), {}), 4);
    // The first run's folder is still there, so this run has to go to intro(2).
    ASSERT_EQ(Varnex("capture intro.swf --first 0 --last 0 --out shots --format png"), 0);
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "shots" / "intro(2)" / "intro_第0帧.png"));
    // Without --size the pictures have the stage's size.
    const auto png = Contents(dir.Path() / "shots" / "intro(2)" / "intro_第0帧.png");
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // A PNG keeps its width big-endian at byte 16. 640 is 0x280, stored as 00 00 02 80, which the
    // little-endian U32At reads as 0x80020000.
    EXPECT_EQ(capture_tests::U32At(png, 16), 0x80020000u);  // 640, big-endian
}

TEST_F(VarnexCapture, ASizeWithFractionsOfAPixelHasThemCutOff) {
    // Sides given as a stage gives them in pixels (2026 twips are 101.3) lose their fractions.
    ASSERT_EQ(Varnex("capture intro.swf --first 3 --last 3 --size 101.3x120.95 --out shots"), 0);
    // 101.3 becomes 101 and 120.95 becomes 120; rounding would give 121 for the second and fail
    // the comparison.
    const auto saved =
        capture_tests::ReadBitmap(Contents(dir.Path() / "shots" / "intro" / "intro_第3帧.bmp"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->rgba == capture_tests::Opaque(EngineFrame(3, 101, 120)).rgba);
}

TEST_F(VarnexCapture, AFrameTheMovieLacksFailsTheRunAfterTheOthers) {
    // Frame 47 is the sample's last, counting from 0. The run goes on to save what it can and
    // reports the lack of 48 through its exit code.
    EXPECT_EQ(Varnex("capture intro.swf --first 46 --last 49 --size 8x6"), 1);
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "intro" / "intro_第47帧.bmp"));
    EXPECT_FALSE(fs::exists(dir.Path() / "intro" / "intro_第48帧.bmp"));
}

TEST_F(VarnexCapture, RefusesBadCallsWithoutAFolder) {
    testing_support::Store(dir.Path() / "junk.swf", "FWS\x06junk");
    // Code 2 is for arguments refused as written, code 1 for a movie that is missing or cannot be
    // read. 0.9x5 belongs with 0x5, as cutting the fraction leaves a width of 0.
    const std::pair<std::string, int> calls[] = {
        {"capture intro.swf --first 1", 2},
        {"capture intro.swf --first 1 --last 2.5", 2},
        {"capture intro.swf --first 40000 --last 1", 2},
        {"capture intro.swf --first 1 --last 2 --interval x", 2},
        {"capture intro.swf --first 1 --last 2 --format gif", 2},
        {"capture intro.swf --first 1 --last 2 --size 0x5", 2},
        {"capture intro.swf --first 1 --last 2 --size 0.9x5", 2},
        {"capture intro.swf --first 1 --last 2 --size 10.x5", 2},
        {"capture intro.swf --first 1 --last 2 --size .5x5", 2},
        {"capture intro.swf --first 1 --last 2 --size 1e3x5", 2},
        {"capture intro.swf --first 1 --last 2 --size 10x-5", 2},
        {"capture --first 1 --last 2", 2},
        {"capture missing.swf --first 1 --last 2", 1},
        {"capture junk.swf --first 1 --last 2", 1},
    };
    for (const auto& [arguments, code] : calls) {
        EXPECT_EQ(Varnex(arguments), code) << arguments;
    }
    // No call names --out, so a folder made by any of them would turn up here.
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    }
}

}  // namespace

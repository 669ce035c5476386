// varnex pack and unpack, run as a script would run them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_image.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Contents;
using testing_support::Store;
using testing_support::TempDir;

// Runs the tool through the shell from inside the temporary folder, so the relative names in the
// arguments resolve there and the test's own working folder stays as it is. Gives the exit code,
// or -1 when the shell did not end normally, which matches no expected code.
int Varnex(const TempDir& dir, const std::string& arguments) {
    const std::string command =
        "cd '" + dir.Path().string() + "' && '" VARNEX_CLI "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Three marks and 44 zero bytes make 47, spelled out here so that a change to the builder's own
// trailer shows up as a mismatch.
std::string Trailer() {
    return std::string("\x01\x89\x03", 3) + std::string(44, '\0');
}

class VarnexPack : public testing::Test {
  protected:
    void SetUp() override {
        const auto image = builder_tests::ProgramImage(0x1400);
        player_.assign(image.begin(), image.end());
        Store(dir_.Path() / "pavrel.scr", player_);
        Store(dir_.Path() / "waves.swf", movie_);
        Store(dir_.Path() / "empty.swf", "");
    }

    TempDir dir_;
    std::string player_;
    const std::string movie_ = "CWS\x0a" + std::string(3000, 'm');
};

TEST_F(VarnexPack, PacksEveryPairAndUnpacksTheMovieBack) {
    // Two pairs in one call, the second with an empty movie, whose screensaver is then just player
    // and trailer.
    ASSERT_EQ(Varnex(dir_, "pack waves.swf waves.scr empty.swf empty.scr --player pavrel.scr"), 0);
    EXPECT_EQ(Contents(dir_.Path() / "waves.scr"), player_ + movie_ + Trailer());
    EXPECT_EQ(Contents(dir_.Path() / "empty.scr"), player_ + Trailer());

    ASSERT_EQ(Varnex(dir_, "unpack waves.scr back.swf"), 0);
    EXPECT_EQ(Contents(dir_.Path() / "back.swf"), movie_);
    ASSERT_EQ(Varnex(dir_, "unpack empty.scr nothing.swf"), 0);
    // Checked ahead of the size because file_size throws for a path that does not exist.
    EXPECT_TRUE(fs::exists(dir_.Path() / "nothing.swf"));
    EXPECT_EQ(fs::file_size(dir_.Path() / "nothing.swf"), 0u);
}

TEST_F(VarnexPack, RefusesBadCallsAndWritesNothingForThem) {
    struct Case {
        const char* arguments;
        int exitCode;
    };
    // Code 2 marks a command line that is malformed, code 1 a well-formed one whose files cannot
    // be used.
    for (const Case& c : {
             Case{"pack waves.swf", 2},
             Case{"pack waves.swf out.scr --player", 2},
             Case{"pack waves.swf out.scr --player pavrel.scr --player pavrel.scr", 2},
             Case{"pack waves.swf out.scr --size 3 --player pavrel.scr", 2},
             Case{"pack waves.swf out.scr --player waves.swf", 1},  // no program image
             Case{"pack missing.swf out.scr --player pavrel.scr", 1},
             Case{"unpack waves.swf out.scr", 1},  // no player image and trailer around it
             Case{"unpack waves.swf", 2},
         }) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Varnex(dir_, c.arguments), c.exitCode);
        // The folder is shared by the cases, so a file left by one would also fail those after it.
        EXPECT_FALSE(fs::exists(dir_.Path() / "out.scr"));
    }
}

}  // namespace

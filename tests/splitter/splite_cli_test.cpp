// varnex split and varnex join, run as a script would run them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "splite_fixture.h"
#include "splitter/splite.h"
#include "support/temp_dir.h"

namespace {

using namespace splite_testing;
using testing_support::TempDir;

// What one run left behind: errors holds everything written to stderr, and exitCode is -1 when the
// shell did not exit normally.
struct Outcome {
    int exitCode;
    std::string errors;
};

// Runs the tool through the shell from inside dir, so the bare file names in arguments resolve
// there and a test needs no absolute paths.
Outcome Varnex(const TempDir& dir, const std::string& arguments) {
    const fs::path errors = dir.Path() / "stderr.txt";
    const std::string command = "cd '" + dir.Path().string() + "' && '" VARNEX_CLI "' " +
                                arguments + " 2>'" + errors.string() + "'";
    // system() returns a wait status rather than the exit code, hence the WIFEXITED and
    // WEXITSTATUS unpacking below.
    const int status = std::system(command.c_str());
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Contents(errors)};
    // The capture file sits in the folder under test, so it must go before a test compares that
    // folder's exact listing.
    fs::remove(errors);
    return run;
}

// 2500 bytes at 1000 give pieces of 1000, 1000 and 500, numbered from 7 to 9.
TEST(VarnexCli, SplitsAndJoinsBackBesideTheIndex) {
    TempDir dir;
    const std::string source = Pattern(2500);
    Store(dir.Path() / "data.bin", source);
    ASSERT_EQ(Varnex(dir, "split data.bin --size 1000 --first 7").exitCode, 0);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"data.bin", "data.bin.007", "data.bin.008",
                                                        "data.bin.009", "data.bin.tpl"}));
    // With the source moved away, data.bin can only reappear if the join without --out writes it.
    fs::rename(dir.Path() / "data.bin", dir.Path() / "original");
    const Outcome join = Varnex(dir, "join data.bin.tpl");
    EXPECT_EQ(join.exitCode, 0) << join.errors;
    EXPECT_EQ(Contents(dir.Path() / "data.bin"), source);
    ASSERT_EQ(Varnex(dir, "join data.bin.tpl --out other").exitCode, 0);
    EXPECT_EQ(Contents(dir.Path() / "other"), source);
}

// Exit code 1 stands for an operation that failed, 2 for arguments that could not be accepted. The
// size 4294967296 is 2^32, one more than 32 bits hold, so it is a usage error and not a wrapped
// value.
TEST(VarnexCli, FailuresExitNonZeroWithOneLineAndKeepTheOutput) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* reason;  // part of the one line
    } cases[] = {
        {"split absent.bin", 1, "absent.bin"},
        {"split data.bin --size 3000", 1, "File Is Too Small"},
        {"split data.bin --size 1k", 2, "--size"},
        {"split data.bin --size 4294967296", 2, "--size"},
        {"split data.bin --bogus 1", 2, "--bogus"},
        {"split", 2, "one file"},
        {"join data.bin.TPL --out out", 1, "tpl"},
        {"join broken.tpl --out out", 1, "broken.tpl"},
        {"join data.bin.tpl --out out", 1, "data.bin.001"},
        {"join data.bin.tpl --out", 2, "--out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        Store(dir.Path() / "data.bin", Pattern(2500));
        ASSERT_TRUE(splite::SplitFile(dir.File(L"data.bin"), 0, 1000));
        // The upper-case copy exists with valid content, so its refusal cannot be put down to a
        // missing file.
        fs::copy_file(dir.Path() / "data.bin.tpl", dir.Path() / "data.bin.TPL");
        // Removed only after the split, which leaves an intact index that refers to a missing
        // piece.
        fs::remove(dir.Path() / "data.bin.001");
        Store(dir.Path() / "broken.tpl", "short");
        Store(dir.Path() / "out", "earlier output");

        const Outcome run = Varnex(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The reason comes first, on one line; usage errors add the usage line after it.
        const std::string firstLine = run.errors.substr(0, run.errors.find('\n'));
        EXPECT_NE(firstLine.find(c.reason), std::string::npos) << run.errors;
        // Counting newlines pins the whole output: one line for a failed operation, two when the
        // usage line follows.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), c.exitCode == 1 ? 1 : 2)
            << run.errors;
        EXPECT_EQ(Contents(dir.Path() / "out"), "earlier output");
    }
}

}  // namespace

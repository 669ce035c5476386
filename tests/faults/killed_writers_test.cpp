// varnex join, pack and capture killed at random moments, a hundred times each: the destination
// then holds the complete right bytes or nothing, and what a killed run left beside it is cleared
// by the next run to the same destination.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "builder/program_image.h"
#include "movie/format/sample_movie.h"
#include "splitter/splite.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "writer_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::Contents;
using testing_support::Store;
using testing_support::TempDir;

constexpr int kRuns = 100;

// Starts varnex in `dir`; kills it after `delay` unless it ended before. True when it ended by
// itself with success.
bool RunVarnex(const fs::path& dir, const std::vector<std::string>& arguments,
               std::chrono::microseconds delay) {
    std::vector<std::string> words{VARNEX_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) return false;
    const auto deadline = Clock::now() + delay;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How long one uncut run takes here, so that the kills fall across the whole of a run.
std::chrono::microseconds TimeOfOneRun(const fs::path& dir, const std::vector<std::string>& args) {
    const auto start = Clock::now();
    EXPECT_TRUE(RunVarnex(dir, args, std::chrono::seconds(60)));
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
}

std::vector<fs::path> Temporaries(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename().string().ends_with(".partial")) found.push_back(entry.path());
    }
    return found;
}

// Kills `args` at random moments; before each run `reset` clears the destination and after it
// `check` looks at it. Returns how many runs ended by themselves.
template <typename Reset, typename Check>
int KillRepeatedly(const fs::path& dir, const std::vector<std::string>& args, Reset reset,
                   Check check) {
    const auto full = TimeOfOneRun(dir, args);
    std::mt19937 random(26);
    std::uniform_int_distribution<int64_t> moment(0, full.count());
    int finished = 0;
    for (int run = 0; run < kRuns; ++run) {
        reset();
        finished += RunVarnex(dir, args, std::chrono::microseconds(moment(random)));
        check(run);
        // At most the one temporary of the run just killed: each run clears what the one before
        // left.
        EXPECT_LE(Temporaries(dir).size(), 1u) << "after run " << run;
    }
    reset();
    EXPECT_TRUE(RunVarnex(dir, args, std::chrono::seconds(60)));
    check(kRuns);
    EXPECT_TRUE(Temporaries(dir).empty());
    return finished;
}

TEST(KilledWriters, LeaveTheWholeDestinationOrNothing) {
    {
        SCOPED_TRACE("join");
        TempDir dir;
        const std::string source = faults_tests::Pattern(6 << 20, 9);
        Store(dir.Path() / "big.bin", source);
        ASSERT_TRUE(splite::SplitFile(dir.File(L"big.bin"), 0, 1 << 20));
        const fs::path out = dir.Path() / "out.bin";
        const int finished = KillRepeatedly(
            dir.Path(), {"join", "big.bin.tpl", "--out", "out.bin"}, [&] { fs::remove(out); },
            [&](int run) {
                if (fs::exists(out)) {
                    EXPECT_TRUE(Contents(out) == source) << "run " << run;
                }
            });
        EXPECT_LT(finished, kRuns);  // the kills did land
    }
    {
        SCOPED_TRACE("pack");
        TempDir dir;
        const auto player = builder_tests::ProgramImage(0x1400);
        Store(dir.Path() / "pavrel.scr", std::string(player.begin(), player.end()));
        const std::string movie = "FWS\x06" + faults_tests::Pattern(6 << 20, 4);
        Store(dir.Path() / "movie.swf", movie);
        const auto trailer = faults_tests::Trailer();
        const std::string expected = std::string(player.begin(), player.end()) + movie +
                                     std::string(trailer.begin(), trailer.end());
        const fs::path out = dir.Path() / "movie.scr";
        const int finished = KillRepeatedly(
            dir.Path(), {"pack", "movie.swf", "movie.scr", "--player", "pavrel.scr"},
            [&] { fs::remove(out); },
            [&](int run) {
                if (fs::exists(out)) {
                    EXPECT_TRUE(Contents(out) == expected) << "run " << run;
                }
            });
        EXPECT_LT(finished, kRuns);
    }
    {
        SCOPED_TRACE("capture");
        TempDir dir;
        const std::vector<uint8_t> sample = movie::SampleMovie();
        Store(dir.Path() / "intro.swf", std::string(sample.begin(), sample.end()));
        const std::vector<std::string> args = {"capture", "intro.swf", "--first", "0",     "--last",
                                               "11",      "--size",    "200x150", "--out", "shots"};
        // Every picture of an uncut run, the reference for every file a killed run left.
        ASSERT_TRUE(RunVarnex(dir.Path(), args, std::chrono::seconds(60)));
        std::vector<std::string> reference;
        for (int frame = 0; frame <= 11; ++frame) {
            reference.push_back(Contents(dir.Path() / "shots" / "intro" /
                                         ("intro_第" + std::to_string(frame) + "帧.bmp")));
        }
        fs::remove_all(dir.Path() / "shots");
        // Each run makes a fresh folder; only pictures of the right bytes may be found in any.
        std::set<fs::path> checked;
        const int finished = KillRepeatedly(
            dir.Path(), args, [] {},
            [&](int run) {
                if (!fs::exists(dir.Path() / "shots")) return;
                for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "shots")) {
                    const std::string name = entry.path().filename().string();
                    if (entry.is_directory() || name.ends_with(".partial")) continue;
                    if (!checked.insert(entry.path()).second) continue;
                    const size_t at = name.find("第") + std::string("第").size();
                    const int frame = std::stoi(name.substr(at));
                    ASSERT_TRUE(frame >= 0 && frame <= 11) << name;
                    EXPECT_TRUE(Contents(entry.path()) == reference[static_cast<size_t>(frame)])
                        << name << " after run " << run;
                }
            });
        EXPECT_LT(finished, kRuns);
    }
}

}  // namespace

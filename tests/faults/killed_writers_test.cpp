// varnex join, pack and capture killed at random moments, a hundred times each: the destination
// then holds the complete right bytes or nothing, and what a killed run left beside it is cleared
// by the next run to the same destination.
//
// The runs that are killed are forked and run the tool's command there, so that every kill falls
// while the command works: a start of the sanitized tool takes several times as long as the whole
// join, and kills spread over it would mostly land before a byte is written. They are forked by a
// launcher that was itself forked before the test filled its memory: a fork copies the page
// tables of all the memory its parent touched, and every page a child then writes is faulted in
// anew. The uncut runs that give the right bytes start the built tool itself.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/program_image.h"
#include "cli/commands.h"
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

// In a child of a fork: the output silenced and `dir` made the working folder.
void EnterChild(const fs::path& dir) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
}

// Waits for `child` to end, at most until `delay` has passed, then kills it. True when it ended
// by itself with success.
bool EndWithin(pid_t child, std::chrono::microseconds delay) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle >= 0) {
        // Woken as the child ends, so a short run costs no more than its own time.
        pollfd ended{handle, POLLIN, 0};
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(delay);
        const timespec wait{static_cast<time_t>(seconds.count()),
                            static_cast<long>((delay - seconds).count() * 1000)};
        while (ppoll(&ended, 1, &wait, nullptr) < 0 && errno == EINTR) {
        }
        close(handle);
    }
    // A child that ended is a zombie until it is waited for: the kill cannot reach another
    // process.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ReadAll(int fd, void* to, size_t size) {
    auto* bytes = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* from, size_t size) {
    const auto* bytes = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// A command run as varnex runs it; in a forked child, which it ends.
[[noreturn]] void RunCommandHere(const std::vector<std::string>& arguments) {
    std::vector<cli::Command> commands;
    for (auto&& list : {cli::SplitterCommands(), cli::PackCommands(), cli::CaptureCommands()})
        commands.insert(commands.end(), list.begin(), list.end());
    for (const cli::Command& command : commands) {
        if (command.name == arguments.at(0))
            _exit(command.run({arguments.begin() + 1, arguments.end()}));
    }
    _exit(127);
}

// The process that forks the runs. A request is its length, then the delay in microseconds, the
// working folder and the arguments, each ended by a NUL; the answer is one byte, 1 when the run
// ended by itself with success.
class Launcher {
  public:
    Launcher() {
        int requests[2];
        int answers[2];
        if (pipe(requests) != 0 || pipe(answers) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(requests[1]);
            close(answers[0]);
            Serve(requests[0], answers[1]);
        }
        close(requests[0]);
        close(answers[1]);
        requests_ = requests[1];
        answers_ = answers[0];
    }
    ~Launcher() {
        close(requests_);
        close(answers_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Runs the command `arguments` names in `dir`, killed after `delay` unless it ended before.
    // True when it ended by itself with success.
    bool Run(const fs::path& dir, const std::vector<std::string>& arguments,
             std::chrono::microseconds delay) {
        std::string request = std::to_string(delay.count()) + '\0' + dir.string() + '\0';
        for (const std::string& word : arguments) request += word + '\0';
        const auto length = static_cast<uint32_t>(request.size());
        char answer = 0;
        return WriteAll(requests_, &length, sizeof length) &&
               WriteAll(requests_, request.data(), request.size()) &&
               ReadAll(answers_, &answer, 1) && answer == 1;
    }

  private:
    [[noreturn]] static void Serve(int requests, int answers) {
        uint32_t length = 0;
        while (ReadAll(requests, &length, sizeof length)) {
            std::string request(length, '\0');
            if (!ReadAll(requests, request.data(), length)) break;
            std::vector<std::string> words;
            for (size_t at = 0; at < request.size();) {
                const size_t end = request.find('\0', at);
                words.push_back(request.substr(at, end - at));
                at = end + 1;
            }
            const pid_t child = fork();
            if (child == 0) {
                EnterChild(words.at(1));
                RunCommandHere({words.begin() + 2, words.end()});
            }
            const char answer =
                child > 0 && EndWithin(child, std::chrono::microseconds(std::stoll(words.at(0))));
            if (!WriteAll(answers, &answer, 1)) break;
        }
        _exit(0);
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int answers_ = -1;
};

// The built tool itself, uncut. True when it ended with success.
bool RunVarnex(const fs::path& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{VARNEX_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        EnterChild(dir);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) return false;
    return EndWithin(child, std::chrono::seconds(60));
}

// Whether the file at `path` holds exactly `bytes`, looked at in place: copying a few megabytes
// into a string after every run would take longer than the runs.
bool Holds(const fs::path& path, const std::string& bytes) {
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0) return false;
    struct stat status {};
    bool same = fstat(file, &status) == 0 && static_cast<size_t>(status.st_size) == bytes.size();
    if (same && !bytes.empty()) {
        void* view = mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, file, 0);
        same = view != MAP_FAILED && std::memcmp(view, bytes.data(), bytes.size()) == 0;
        if (view != MAP_FAILED) munmap(view, bytes.size());
    }
    close(file);
    return same;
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
int KillRepeatedly(Launcher& launcher, const fs::path& dir, const std::vector<std::string>& args,
                   Reset reset, Check check) {
    // How long one uncut run of the command takes here, so that the kills fall across the whole
    // of a run.
    const auto start = Clock::now();
    EXPECT_TRUE(launcher.Run(dir, args, std::chrono::seconds(60)));
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    std::mt19937 random(26);
    std::uniform_int_distribution<int64_t> moment(0, full.count());
    int finished = 0;
    for (int run = 0; run < kRuns; ++run) {
        reset();
        finished += launcher.Run(dir, args, std::chrono::microseconds(moment(random)));
        check(run);
        // At most the one temporary of the run just killed: each run clears what the one before
        // left.
        EXPECT_LE(Temporaries(dir).size(), 1u) << "after run " << run;
    }
    reset();
    EXPECT_TRUE(RunVarnex(dir, args));
    check(kRuns);
    EXPECT_TRUE(Temporaries(dir).empty());
    return finished;
}

TEST(KilledWriters, LeaveTheWholeDestinationOrNothing) {
    Launcher launcher;
    {
        SCOPED_TRACE("join");
        TempDir dir;
        const std::string source = faults_tests::Pattern(6 << 20, 9);
        Store(dir.Path() / "big.bin", source);
        ASSERT_TRUE(splite::SplitFile(dir.File(L"big.bin"), 0, 1 << 20));
        const fs::path out = dir.Path() / "out.bin";
        const int finished = KillRepeatedly(
            launcher, dir.Path(), {"join", "big.bin.tpl", "--out", "out.bin"},
            [&] { fs::remove(out); },
            [&](int run) {
                if (fs::exists(out)) {
                    EXPECT_TRUE(Holds(out, source)) << "run " << run;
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
            launcher, dir.Path(), {"pack", "movie.swf", "movie.scr", "--player", "pavrel.scr"},
            [&] { fs::remove(out); },
            [&](int run) {
                if (fs::exists(out)) {
                    EXPECT_TRUE(Holds(out, expected)) << "run " << run;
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
                                               "11",      "--size",    "100x75",  "--out", "shots"};
        // Every picture of an uncut run, the reference for every file a killed run left.
        ASSERT_TRUE(RunVarnex(dir.Path(), args));
        std::vector<std::string> reference;
        for (int frame = 0; frame <= 11; ++frame) {
            reference.push_back(Contents(dir.Path() / "shots" / "intro" /
                                         ("intro_第" + std::to_string(frame) + "帧.bmp")));
        }
        fs::remove_all(dir.Path() / "shots");
        // Each run makes a fresh folder; only pictures of the right bytes may be found in any.
        std::set<fs::path> checked;
        const int finished = KillRepeatedly(
            launcher, dir.Path(), args, [] {},
            [&](int run) {
                if (!fs::exists(dir.Path() / "shots")) return;
                for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "shots")) {
                    const std::string name = entry.path().filename().string();
                    if (entry.is_directory() || name.ends_with(".partial")) continue;
                    if (!checked.insert(entry.path()).second) continue;
                    const size_t at = name.find("第") + std::string("第").size();
                    const int frame = std::stoi(name.substr(at));
                    ASSERT_TRUE(frame >= 0 && frame <= 11) << name;
                    EXPECT_TRUE(Holds(entry.path(), reference[static_cast<size_t>(frame)]))
                        << name << " after run " << run;
                }
            });
        EXPECT_LT(finished, kRuns);
    }
}

}  // namespace

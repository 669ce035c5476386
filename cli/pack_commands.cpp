// varnex pack / unpack: the screensaver layout from the command line, with the same player image
// the builder embeds.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "builder/screensaver_file.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "common/utf8.h"

namespace {

namespace fs = std::filesystem;

#ifndef VARNEX_DEFAULT_PLAYER
#define VARNEX_DEFAULT_PLAYER ""
#endif

// Where the Windows build puts the player, relative to a build folder.
const char kPlayerInBuild[] = "player/win32/pavrel.scr";

std::string Narrow(const std::wstring& text) {
    return varnex::Utf8FromWide(text).value_or(std::string(text.begin(), text.end()));
}

constexpr const char* kPackUsage =
    "MOVIE.swf OUT.scr [MOVIE.swf OUT.scr ...] [--player pavrel.scr]";
constexpr const char* kUnpackUsage = "FILE.scr OUT.swf";

std::wstring Wide(const std::string& text) {
    return varnex::WideFromUtf8(text).value_or(std::wstring(text.begin(), text.end()));
}

int Fail(const char* command, const std::string& what) {
    return cli::Fail(command, Wide(what));
}

// --player PATH, else $VARNEX_PLAYER, else the Windows build this tool was configured with, else
// a Windows build folder beside this tool's own build folder.
fs::path FindPlayer(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("VARNEX_PLAYER"); env && *env) return env;
    if (const std::string configured = VARNEX_DEFAULT_PLAYER; !configured.empty()) {
        std::error_code error;
        if (fs::exists(configured, error)) return configured;
    }
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // <build>/cli/varnex -> <build>/.. holds the other build folders.
        const fs::path builds = self.parent_path().parent_path().parent_path();
        const fs::path candidate = builds / "win32" / kPlayerInBuild;
        if (fs::exists(candidate, error)) return candidate;
    }
    return {};
}

// Any number of MOVIE OUT pairs: like the builder's run, the player is read and checked once and
// every movie then costs one streamed copy. A failed pair is reported and the rest still written.
int Pack(const std::vector<std::string>& args) {
    const cli::Arguments parsed = cli::ParseArguments(args, {"--player"});
    if (!parsed.problem.empty()) return cli::BadUsage("pack", parsed.problem, kPackUsage);
    const std::vector<std::string>& positional = parsed.positional;
    if (positional.empty() || positional.size() % 2 != 0) {
        return cli::BadUsage("pack", "give MOVIE.swf OUT.scr pairs", kPackUsage);
    }
    const fs::path playerPath = FindPlayer(parsed.Option("--player").value_or(""));
    if (playerPath.empty())
        return Fail("pack", "no player image found; build pavrel or pass --player");
    builder::ScreensaverWriter writer(Wide(playerPath.string()));
    if (!writer.Usable()) {
        return Fail("pack", playerPath.string() + ": " + Narrow(writer.Usable().reason));
    }
    int failures = 0;
    for (size_t i = 0; i < positional.size(); i += 2) {
        const auto packed = writer.Write(Wide(positional[i]), Wide(positional[i + 1]));
        if (!packed) failures += Fail("pack", positional[i + 1] + ": " + Narrow(packed.reason));
    }
    return failures == 0 ? 0 : 1;
}

int Unpack(const std::vector<std::string>& args) {
    const cli::Arguments parsed = cli::ParseArguments(args, {});
    if (!parsed.problem.empty()) return cli::BadUsage("unpack", parsed.problem, kUnpackUsage);
    if (parsed.positional.size() != 2) {
        return cli::BadUsage("unpack", "give FILE.scr and OUT.swf", kUnpackUsage);
    }
    const std::string& from = parsed.positional[0];
    const std::string& to = parsed.positional[1];
    const auto unpacked = builder::UnpackScreensaver(Wide(from), Wide(to));
    if (!unpacked) return cli::Fail("unpack", unpacked.reason);
    return 0;
}

}  // namespace

namespace cli {

std::vector<Command> PackCommands() {
    return {
        {"pack", kPackUsage, Pack},
        {"unpack", kUnpackUsage, Unpack},
    };
}

}  // namespace cli

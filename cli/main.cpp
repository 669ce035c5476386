// varnex: the suite's routines from the command line, for scripts and for Linux users.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "suite_version.h"

namespace {

// The order of the lists here is the order of the usage text. It also decides between equal names,
// since main runs the first match.
std::vector<cli::Command> AllCommands() {
    std::vector<cli::Command> all;
    for (auto&& list : {cli::SplitterCommands(), cli::PackCommands()}) {
        all.insert(all.end(), list.begin(), list.end());
    }
    for (auto&& list : {cli::MovieCommands(), cli::SoundCommands(), cli::CaptureCommands(),
                        cli::SampleCommands()}) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

void PrintUsage(const std::vector<cli::Command>& commands) {
    std::fprintf(stderr, "usage:\n  varnex --version\n");
    for (const auto& c : commands) std::fprintf(stderr, "  varnex %s %s\n", c.name.c_str(), c.usage.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const auto commands = AllCommands();
    if (argc < 2) {
        PrintUsage(commands);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--version") {
        std::printf("varnex %s (%s)\n", varnex::kSuiteVersion, varnex::kSuiteProduct);
        return 0;
    }
    for (const auto& c : commands) {
        // The subcommand gets only what follows its name. With "varnex info" both pointers are
        // equal and the vector is empty, which leaves the complaint about a missing movie to the
        // subcommand.
        if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "varnex: unknown command '%s'\n", name.c_str());
    PrintUsage(commands);
    // The same number as cli::kBadUsage, so scripts see an unknown subcommand and bad options
    // alike.
    return 2;
}

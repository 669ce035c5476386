#pragma once
// The subcommands of the command-line tool. Each area of the suite contributes its own list.

#include <string>
#include <vector>

namespace cli {

struct Command {
    std::string name;
    std::string usage;  // one line: arguments and options
    // Runs with the arguments after the subcommand's name; returns the process exit code.
    // On failure it prints a one-line reason to standard error.
    int (*run)(const std::vector<std::string>& args);
};

std::vector<Command> SplitterCommands();
std::vector<Command> MovieCommands();
std::vector<Command> PackCommands();
std::vector<Command> SampleCommands();
std::vector<Command> CaptureCommands();
std::vector<Command> SoundCommands();

}  // namespace cli

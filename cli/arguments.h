#pragma once
// What every subcommand does with its arguments: positional ones and "--name value" options,
// whole numbers, and the one-line messages for a bad call or a failed run.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string problem;  // empty when the arguments were understood

    std::optional<std::string> Option(const std::string& name) const;
};

// Options must be among `known` and are given at most once, each with a value.
Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& known);

std::optional<int64_t> WholeNumber(const std::string& text);

// "varnex COMMAND: REASON" on standard error; returns kFailed.
int Fail(const char* command, const std::wstring& reason);
// "varnex COMMAND: WHAT" and the usage line on standard error; returns kBadUsage.
int BadUsage(const char* command, const std::string& what, const char* usage);

}  // namespace cli

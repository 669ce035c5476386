/*
 * Splits a subcommand's arguments into positional ones and options, reads whole numbers strictly,
 * and turns failures into a message and an exit code. ParseArguments stops at the first problem,
 * so callers look at `problem` before they use the rest.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/utf8.h"

namespace cli {

std::optional<std::string> Arguments::Option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& known) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "--" and single-dash words such as "-5" count as positional.
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
            parsed.positional.push_back(arg);
            continue;
        }
        if (std::find(known.begin(), known.end(), arg) == known.end()) {
            parsed.problem = "unknown option " + arg;
        } else if (i + 1 == args.size()) {
            // The next argument is taken as the value whatever it looks like: "--first -3" gives
            // -3.
            parsed.problem = arg + " needs a value";
        } else if (!parsed.options.emplace(arg, args[i + 1]).second) {
            // emplace leaves an existing entry alone and reports false, which reveals the repeat.
            parsed.problem = arg + " is given twice";
        }
        if (!parsed.problem.empty()) return parsed;
        ++i;
    }
    return parsed;
}

std::optional<int64_t> WholeNumber(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed, so "12x", " 12" and numbers beyond 64 bits are refused.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

int Fail(const char* command, const std::wstring& reason) {
    const auto text = varnex::Utf8FromWide(reason);
    std::fprintf(stderr, "varnex %s: %s\n", command, text ? text->c_str() : "failed");
    return kFailed;
}

int BadUsage(const char* command, const std::string& what, const char* usage) {
    std::fprintf(stderr, "varnex %s: %s\nusage: varnex %s %s\n", command, what.c_str(), command,
                 usage);
    return kBadUsage;
}

}  // namespace cli

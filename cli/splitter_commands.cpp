// varnex split / varnex join: the splitter's routines for scripts.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/utf8.h"
#include "splitter/splite.h"

namespace {

constexpr int32_t kDefaultPieceSize = 1024576;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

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

std::optional<int32_t> WholeNumber(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Splits the arguments into positional ones and "--name value" options from `known`.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    std::string problem;
};

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& known) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            bool isKnown = false;
            for (const auto& name : known) isKnown = isKnown || name == arg;
            if (!isKnown) {
                parsed.problem = "unknown option " + arg;
                return parsed;
            }
            if (i + 1 == args.size()) {
                parsed.problem = arg + " needs a value";
                return parsed;
            }
            parsed.options.emplace_back(arg, args[++i]);
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

const char kSplitUsage[] =
    "FILE [--size BYTES] [--first N]   (pieces FILE.000, FILE.001, ... and FILE.tpl; "
    "size 1024576 and first 0 unless given)";
const char kJoinUsage[] =
    "INDEX [--out PATH]   (INDEX must end in \"tpl\"; without --out the joined file is INDEX "
    "without its last four characters, FILE.tpl -> FILE)";

int RunSplit(const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, {"--size", "--first"});
    if (!parsed.problem.empty()) return BadUsage("split", parsed.problem, kSplitUsage);
    if (parsed.positional.size() != 1) return BadUsage("split", "give one file", kSplitUsage);
    int32_t pieceSize = kDefaultPieceSize;
    int32_t firstNumber = 0;
    for (const auto& [name, value] : parsed.options) {
        const auto number = WholeNumber(value);
        if (!number) {
            return BadUsage("split",
                            name + " takes a whole number within 32 bits, not '" + value + "'",
                            kSplitUsage);
        }
        (name == "--size" ? pieceSize : firstNumber) = *number;
    }
    const auto path = varnex::WideFromUtf8(parsed.positional[0]);
    if (!path) return Fail("split", L"the file name is not valid UTF-8");
    if (auto split = splite::SplitFile(*path, firstNumber, pieceSize); !split) {
        return Fail("split", split.reason);
    }
    return 0;
}

int RunJoin(const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, {"--out"});
    if (!parsed.problem.empty()) return BadUsage("join", parsed.problem, kJoinUsage);
    if (parsed.positional.size() != 1) return BadUsage("join", "give one index file", kJoinUsage);
    const auto index = varnex::WideFromUtf8(parsed.positional[0]);
    if (!index) return Fail("join", L"the index name is not valid UTF-8");
    // The same guard as the window's: only a name ending in "tpl", in that case, is an index.
    if (index->empty()) return Fail("join", L"no index file was given");
    if (index->size() < 3 || index->compare(index->size() - 3, 3, L"tpl") != 0) {
        return Fail("join", L"the index file name must end in \"tpl\": " + *index);
    }
    std::wstring output = index->size() > 4 ? index->substr(0, index->size() - 4) : L"";
    for (const auto& [name, value] : parsed.options) {
        const auto wide = varnex::WideFromUtf8(value);
        if (!wide) return Fail("join", L"the output name is not valid UTF-8");
        output = *wide;
    }
    if (auto joined = splite::JoinFile(*index, 0, output); !joined) {
        return Fail("join", joined.reason);
    }
    return 0;
}

}  // namespace

namespace cli {

std::vector<Command> SplitterCommands() {
    return {
        {"split", kSplitUsage, RunSplit},
        {"join", kJoinUsage, RunJoin},
    };
}

}  // namespace cli

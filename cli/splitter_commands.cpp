// varnex split / varnex join: the splitter's routines for scripts.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "common/utf8.h"
#include "splitter/splite.h"

namespace {

using cli::BadUsage;
using cli::Fail;

// The usage text below repeats this number as plain text, so the two have to be changed together.
constexpr int32_t kDefaultPieceSize = 1024576;
const char kSplitUsage[] =
    "FILE [--size BYTES] [--first N]   (pieces FILE.000, FILE.001, ... and FILE.tpl; "
    "size 1024576 and first 0 unless given)";
const char kJoinUsage[] =
    "INDEX [--out PATH]   (INDEX must end in \"tpl\"; without --out the joined file is INDEX "
    "without its last four characters, FILE.tpl -> FILE)";

// The size and first number start from their defaults and are replaced by the options given. Zero
// and negative values pass the check here and go on to SplitFile.
int RunSplit(const std::vector<std::string>& args) {
    const cli::Arguments parsed = cli::ParseArguments(args, {"--size", "--first"});
    if (!parsed.problem.empty()) return BadUsage("split", parsed.problem, kSplitUsage);
    if (parsed.positional.size() != 1) return BadUsage("split", "give one file", kSplitUsage);
    int32_t pieceSize = kDefaultPieceSize;
    int32_t firstNumber = 0;
    // Any name other than --size is taken as --first, so a third option would need its own case in
    // the assignment below.
    for (const auto& [name, value] : parsed.options) {
        const auto number = cli::WholeNumber(value);
        // Checked before the cast narrows the number: 3000000000 is refused here, where the cast
        // would turn it into a negative size.
        if (!number || *number < INT32_MIN || *number > INT32_MAX) {
            return BadUsage("split",
                            name + " takes a whole number within 32 bits, not '" + value + "'",
                            kSplitUsage);
        }
        (name == "--size" ? pieceSize : firstNumber) = static_cast<int32_t>(*number);
    }
    const auto path = varnex::WideFromUtf8(parsed.positional[0]);
    if (!path) return Fail("split", L"the file name is not valid UTF-8");
    // The first number comes before the piece size. Both are int32_t, so swapping them would
    // compile without complaint.
    if (auto split = splite::SplitFile(*path, firstNumber, pieceSize); !split) {
        return Fail("split", split.reason);
    }
    return 0;
}

int RunJoin(const std::vector<std::string>& args) {
    const cli::Arguments parsed = cli::ParseArguments(args, {"--out"});
    if (!parsed.problem.empty()) return BadUsage("join", parsed.problem, kJoinUsage);
    if (parsed.positional.size() != 1) return BadUsage("join", "give one index file", kJoinUsage);
    const auto index = varnex::WideFromUtf8(parsed.positional[0]);
    if (!index) return Fail("join", L"the index name is not valid UTF-8");
    // The same guard as the window's: only a name ending in "tpl", in that case, is an index.
    if (index->empty()) return Fail("join", L"no index file was given");
    // The length is tested first because size() - 3 would wrap round for a shorter name and
    // compare would throw.
    if (index->size() < 3 || index->compare(index->size() - 3, 3, L"tpl") != 0) {
        return Fail("join", L"the index file name must end in \"tpl\": " + *index);
    }
    // Four characters go whatever the fourth from the end is: "film.tpl" gives "film", and
    // "filmtpl" gives "fil". A name of four characters or fewer leaves the output empty unless
    // --out replaces it.
    std::wstring output = index->size() > 4 ? index->substr(0, index->size() - 4) : L"";
    // --out is the only option parsed here, so the name is not looked at; if several values are
    // listed, the last one wins.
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

// varnex sample: writes the suite's own sample movie, for trying the programs without a movie.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/file.h"
#include "common/utf8.h"
#include "movie/format/sample_movie.h"

namespace cli {

namespace {

// Returns 2 when the argument is unusable and 1 when the file cannot be written, so a script can
// tell the two apart. The write goes through a temporary file that is moved onto the target at the
// end, so an existing file at that path stays whole until the new one is complete.
int WriteSample(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "varnex sample: give the path of the movie to write\n");
        return 2;
    }
    const auto path = varnex::WideFromUtf8(args[0]);
    if (!path) {
        std::fprintf(stderr, "varnex sample: the path is not valid UTF-8\n");
        return 2;
    }
    const auto bytes = movie::SampleMovie();
    const auto written = varnex::WriteWholeFile(*path, bytes.data(), bytes.size());
    if (!written) {
        // The reason is a wide string and stderr takes bytes; if it cannot be turned into UTF-8, a
        // fixed text is printed.
        std::fprintf(
            stderr, "varnex sample: %s\n",
            varnex::Utf8FromWide(written.reason).value_or("cannot write the movie").c_str());
        return 1;
    }
    return 0;
}

}  // namespace

std::vector<Command> SampleCommands() {
    return {{"sample", "OUT.swf   (the suite's own animated sample movie)", WriteSample}};
}

}  // namespace cli

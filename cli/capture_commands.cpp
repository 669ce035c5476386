// varnex capture: the capture program's run for one movie without a window, into the same folders
// and files, numbered as the window numbers them.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "capture/capture_row.h"
#include "capture/headless_camera.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/movie_arguments.h"
#include "common/path_text.h"
#include "common/utf8.h"

namespace {

using cli::BadUsage;
using cli::Fail;

constexpr const char* kCaptureUsage =
    "MOVIE.swf --first N --last M [--interval K] [--size WxH] [--out DIR] [--format bmp|png]";

// Gives nothing both for a missing option and for an unusable one. Callers that must tell the two
// apart, as for --interval, test the text first.
std::optional<int16_t> FrameOption(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto n = cli::WholeNumber(*text);
    // The range is checked before narrowing, so 40000 is refused and does not become -25536.
    if (!n || *n < std::numeric_limits<int16_t>::min() ||
        *n > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(*n);
}

void Print(const std::wstring& text) {
    const auto bytes = varnex::Utf8FromWide(text);
    // Text that cannot be turned into UTF-8 prints as an empty line.
    std::printf("%s\n", bytes ? bytes->c_str() : "");
}

// Checks what it can before the movie is loaded. Bad arguments return kBadUsage, a failed load or
// capture returns kFailed.
int RunCapture(const std::vector<std::string>& argv) {
    const cli::Arguments args = cli::ParseArguments(
        argv, {"--first", "--last", "--interval", "--size", "--out", "--format"});
    if (!args.problem.empty()) return BadUsage("capture", args.problem, kCaptureUsage);
    if (args.positional.size() != 1) return BadUsage("capture", "give one movie", kCaptureUsage);
    const auto first = FrameOption(args.Option("--first"));
    const auto last = FrameOption(args.Option("--last"));
    if (!first || !last) {
        return BadUsage("capture", "--first and --last take frame numbers from -32768 to 32767",
                        kCaptureUsage);
    }
    const auto intervalText = args.Option("--interval");
    // A missing --interval becomes 0, while one that is given but unreadable stays empty and is
    // reported below.
    const auto interval = intervalText ? FrameOption(intervalText) : std::optional<int16_t>(0);
    if (!interval) {
        return BadUsage("capture", "--interval takes a number from -32768 to 32767",
                        kCaptureUsage);
    }
    const std::string format = args.Option("--format").value_or("bmp");
    if (format != "bmp" && format != "png") {
        return BadUsage("capture", "--format is bmp or png", kCaptureUsage);
    }

    const cli::LoadedMovie loaded = cli::Load(args.positional[0]);
    if (!loaded.movie) return Fail("capture", loaded.problem);
    std::string problem;
    // Has to wait for the movie, because without --size the picture takes its size from the stage.
    const auto size = cli::PictureSize(args.Option("--size"), *loaded.movie, problem);
    if (!size) return BadUsage("capture", problem, kCaptureUsage);

    // The preview's control: loaded standing still, sent to each frame, quality high.
    controls::HeadlessFlashControl swf;
    swf.SetPlaying(false);
    // The size is in pixels and Move is given twips, so both sides are multiplied.
    swf.Move(0, 0, size->first * controls::kTwipsPerPixelAt96Dpi,
             size->second * controls::kTwipsPerPixelAt96Dpi);
    capture::HeadlessCamera camera(
        swf, loaded.movie,
        format == "png" ? controls::PictureFormat::Png : controls::PictureFormat::Bmp);

    std::wstring outputFolder = cli::WidePath(args.Option("--out").value_or("."));
    // The folder is handed on with a separator at its end; one that already has it is left as it
    // is.
    if (!outputFolder.ends_with(varnex::kFolderSeparator)) outputFolder += varnex::kFolderSeparator;
    const capture::RowOutcome outcome = capture::CaptureRow(
        camera, {outputFolder, cli::WidePath(args.positional[0]), *first, *last, *interval});
    // Comes before the check for completeness, so a run that broke off midway still reports how
    // many pictures it wrote and where, and then fails.
    if (!outcome.folder.empty()) {
        Print(std::to_wstring(outcome.written) + L" pictures in " + outcome.folder);
    }
    if (!outcome.complete) return Fail("capture", outcome.problem);
    return 0;
}

}  // namespace

namespace cli {

std::vector<Command> CaptureCommands() {
    // The usage text is the same constant that the error messages print, so the general usage list
    // and the messages stay in step.
    return {{"capture", kCaptureUsage, RunCapture}};
}

}  // namespace cli

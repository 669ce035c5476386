// varnex info / render / bench: the movie engine for scripts, for checking renders against
// references, and for measuring speed on anyone's own movies.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/arguments.h"
#include "cli/movie_arguments.h"
#include "cli/sound_info.h"
#include "cli/text_info.h"
#include "cli/commands.h"
#include "common/utf8.h"
#include "controls/headless_flash_control.h"
#include "movie/image.h"
#include "movie/format/image_file.h"
#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/timeline.h"

namespace {

using cli::BadUsage;
using cli::Fail;
using cli::ParseArguments;
using cli::WholeNumber;
using cli::LoadedMovie;
using cli::Load;
using cli::PictureSize;
using cli::QualityOption;
using cli::WidePath;
constexpr const char* kInfoUsage = "MOVIE.swf";
constexpr const char* kRenderUsage =
    "MOVIE.swf --frame N | --advance K [--size WxH] [--quality high|low] --out FILE.bmp|FILE.png";
constexpr const char* kTraceUsage = "MOVIE.swf [--frames N]";
constexpr const char* kBenchUsage =
    "MOVIE.swf [--size WxH] [--frames N] [--quality high|low] [--threads N]";

const char* CompressionName(movie::Compression c) {
    switch (c) {
        case movie::Compression::None:
            return "none";
        case movie::Compression::Zlib:
            return "zlib";
        case movie::Compression::Lzma:
            return "lzma";
    }
    // Reached only by a value outside the three enumerators, since each case returns.
    return "unknown";
}

// The table is static, so it is built once, on the first call, and shared by later ones.
std::string TagName(uint16_t code) {
    static const std::map<uint16_t, const char*> names = {
        {0, "End"},
        {1, "ShowFrame"},
        {2, "DefineShape"},
        {4, "PlaceObject"},
        {5, "RemoveObject"},
        {6, "DefineBits"},
        {7, "DefineButton"},
        {8, "JPEGTables"},
        {9, "SetBackgroundColor"},
        {10, "DefineFont"},
        {11, "DefineText"},
        {12, "DoAction"},
        {13, "DefineFontInfo"},
        {14, "DefineSound"},
        {15, "StartSound"},
        {17, "DefineButtonSound"},
        {18, "SoundStreamHead"},
        {19, "SoundStreamBlock"},
        {20, "DefineBitsLossless"},
        {21, "DefineBitsJPEG2"},
        {22, "DefineShape2"},
        {23, "DefineButtonCxform"},
        {24, "Protect"},
        {26, "PlaceObject2"},
        {28, "RemoveObject2"},
        {32, "DefineShape3"},
        {33, "DefineText2"},
        {34, "DefineButton2"},
        {35, "DefineBitsJPEG3"},
        {36, "DefineBitsLossless2"},
        {37, "DefineEditText"},
        {39, "DefineSprite"},
        {41, "ProductInfo"},
        {43, "FrameLabel"},
        {45, "SoundStreamHead2"},
        {46, "DefineMorphShape"},
        {48, "DefineFont2"},
        {56, "ExportAssets"},
        {57, "ImportAssets"},
        {58, "EnableDebugger"},
        {59, "DoInitAction"},
        {60, "DefineVideoStream"},
        {61, "VideoFrame"},
        {62, "DefineFontInfo2"},
        {63, "DebugID"},
        {64, "EnableDebugger2"},
        {65, "ScriptLimits"},
        {66, "SetTabIndex"},
        {69, "FileAttributes"},
        {70, "PlaceObject3"},
        {71, "ImportAssets2"},
        {73, "DefineFontAlignZones"},
        {74, "CSMTextSettings"},
        {75, "DefineFont3"},
        {76, "SymbolClass"},
        {77, "Metadata"},
        {78, "DefineScalingGrid"},
        {82, "DoABC"},
        {83, "DefineShape4"},
        {84, "DefineMorphShape2"},
        {86, "DefineSceneAndFrameLabelData"},
        {87, "DefineBinaryData"},
        {88, "DefineFontName"},
        {89, "StartSound2"},
        {90, "DefineBitsJPEG4"},
        {91, "DefineFont4"},
        {93, "EnableTelemetry"},
    };
    auto it = names.find(code);
    // A code without an entry is still shown by its number: 16 gives "Tag16".
    return it != names.end() ? it->second : "Tag" + std::to_string(code);
}

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The zeros are stripped first, and the point that "%.2f" writes stops that loop. So 100.00
    // ends as "100" and not as "1".
    if (s.back() == '.') s.pop_back();
    return s;
}

const char* EncodingName(movie::BitmapEncoding encoding) {
    switch (encoding) {
        case movie::BitmapEncoding::Jpeg:
            return "JPEG";
        case movie::BitmapEncoding::Png:
            return "PNG";
        case movie::BitmapEncoding::Gif:
            return "GIF";
        case movie::BitmapEncoding::ColorMapped8:
            return "lossless 8-bit colour-mapped";
        case movie::BitmapEncoding::Rgb15:
            return "lossless 15-bit";
        case movie::BitmapEncoding::Rgb24:
            return "lossless 24-bit";
    }
    return "?";
}

// The box (twips) around what `character` shows when placed with `matrix`: shapes by their
// bounds, sprites by their first frame, buttons by their up state. Empty when nothing shows.
// `visits` bounds the walk: sprites that place each other many times over would otherwise
// multiply it beyond any wait.
std::optional<movie::Rect> ShownBounds(const movie::Movie& m, const movie::Character* character,
                                       const movie::Matrix& matrix, int nesting, int& visits) {
    // Nesting starts at 0, so nine levels are looked into, which also ends the walk for a sprite
    // that contains itself. `visits` is one counter shared by all branches through the reference;
    // a null character or one nested too deep returns before using any of it.
    if (character == nullptr || nesting > 8 || --visits < 0) return std::nullopt;
    std::optional<movie::Rect> box;
    // Widens the box to take in `r`. The first rectangle becomes the box itself, so no made-up
    // starting point such as 0, 0 gets included.
    const auto add = [&box](const std::optional<movie::Rect>& r) {
        if (!r) return;
        if (!box) {
            box = r;
            return;
        }
        box->xMin = std::min(box->xMin, r->xMin);
        box->yMin = std::min(box->yMin, r->yMin);
        box->xMax = std::max(box->xMax, r->xMax);
        box->yMax = std::max(box->yMax, r->yMax);
    };
    const movie::Shape* shape = std::get_if<movie::Shape>(character);
    // A morph shape is measured by its start shape alone.
    if (const auto* morph = std::get_if<movie::MorphShape>(character)) shape = &morph->start;
    if (shape) {
        const movie::Rect& b = shape->bounds;
        const double xs[] = {double(b.xMin), double(b.xMax)}, ys[] = {double(b.yMin), double(b.yMax)};
        // All four corners are transformed, because after a rotation or skew any of them can be
        // the outermost. With a=0, b=1, c=-1, d=0 the corner 100, 0 lands on 0, 100. Each goes in
        // as a rectangle without extent, and the cast cuts off fractions of a twip.
        for (double x : xs) {
            for (double y : ys) {
                const auto px = static_cast<int32_t>(matrix.a * x + matrix.c * y + matrix.tx);
                const auto py = static_cast<int32_t>(matrix.b * x + matrix.d * y + matrix.ty);
                add(movie::Rect{px, px, py, py});
            }
        }
        return box;
    }
    const movie::Sprite* sprite = std::get_if<movie::Sprite>(character);
    // The up state is itself a sprite, so a button takes the same path as a sprite from here on.
    if (const auto* button = std::get_if<movie::Button>(character)) sprite = &button->upState;
    // Characters of other kinds, such as bitmaps, also end here and add nothing to the box.
    if (!sprite || sprite->timeline.frames.empty()) return std::nullopt;
    for (const auto& tag : sprite->timeline.frames[0].displayTags) {
        const auto* place = std::get_if<movie::PlaceObject>(&tag);
        // Only tags that name a character bring something to measure; a placement without one and
        // tags of other kinds are passed over.
        if (!place || !place->characterId) continue;
        const movie::Matrix inner = place->matrix.value_or(movie::Matrix{});
        // The placement's own matrix applies first and the surrounding one after it, so the order
        // of the two must not be swapped. If the outer matrix doubles x and shifts it by 100, an
        // inner shift of 10 comes out at 2 * 10 + 100 = 120.
        const movie::Matrix both{matrix.a * inner.a + matrix.c * inner.b,
                                 matrix.b * inner.a + matrix.d * inner.b,
                                 matrix.a * inner.c + matrix.c * inner.d,
                                 matrix.b * inner.c + matrix.d * inner.d,
                                 matrix.a * inner.tx + matrix.c * inner.ty + matrix.tx,
                                 matrix.b * inner.tx + matrix.d * inner.ty + matrix.ty};
        // A character that shows nothing returns an empty value, which `add` ignores, so it does
        // not disturb the box of its siblings.
        add(ShownBounds(m, m.Find(*place->characterId), both, nesting + 1, visits));
    }
    return box;
}

// Bitmaps by id with what they hold, so that a picture that does not show can be explained; and
// buttons with the extent of what their up state shows.
void PrintBitmapsAndButtons(const movie::Movie& m) {
    // Each heading is printed just before the first row of its kind, so a movie without bitmaps or
    // buttons gets no empty section.
    bool bitmapsTitled = false, buttonsTitled = false;
    for (const auto& [id, character] : m.characters) {
        const auto* bitmap = std::get_if<movie::Bitmap>(character.get());
        if (!bitmap) continue;
        if (!bitmapsTitled) std::printf("bitmaps\n");
        bitmapsTitled = true;
        std::printf("  %-5u %-20s %s%s %d x %d%s\n", id, TagName(bitmap->tagCode).c_str(),
                    EncodingName(bitmap->encoding), bitmap->hasAlpha ? " with alpha" : "",
                    bitmap->width, bitmap->height, bitmap->pixels ? "" : ", not decoded");
    }
    // A second walk over the same characters keeps all bitmaps together ahead of the buttons,
    // whatever order their ids have.
    for (const auto& [id, character] : m.characters) {
        const auto* button = std::get_if<movie::Button>(character.get());
        if (!button) continue;
        if (!buttonsTitled) std::printf("buttons\n");
        buttonsTitled = true;
        size_t up = 0, hit = 0;
        for (const auto& record : button->records) {
            // The comparison adds 0 or 1. A record can belong to several states, so it may count
            // in both `up` and `hit`, and the two need not add up to the number of records.
            up += (record.states & movie::kButtonUp) != 0;
            hit += (record.states & movie::kButtonHitTest) != 0;
        }
        // Each button starts with a fresh allowance, so an expensive one does not use up that of
        // the next. When it runs out, the box covers only what was reached until then.
        int visits = 10000;
        const auto box = ShownBounds(m, character.get(), movie::Matrix{}, 0, visits);
        // The joined size text is a temporary that lives until the end of this whole statement, so
        // its c_str() holds for the call. Moving it into a pointer variable beforehand would leave
        // that pointer dangling.
        std::printf("  %-5u %-20s %s, %zu records, %zu in the up state, %zu in the hit area\n",
                    id, TagName(button->tagCode).c_str(),
                    box ? (Decimal(box->Width() / 20.0) + " x " + Decimal(box->Height() / 20.0) +
                           " pixels")
                              .c_str()
                        : "nothing shown",
                    button->records.size(), up, hit);
    }
}

int RunInfo(const std::vector<std::string>& argv) {
    // With no known options, anything that starts with "--" and has more after it is refused.
    const cli::Arguments args = ParseArguments(argv, {});
    if (!args.problem.empty()) return BadUsage("info", args.problem, kInfoUsage);
    if (args.positional.size() != 1) return BadUsage("info", "give one movie", kInfoUsage);
    const LoadedMovie loaded = Load(args.positional[0]);
    if (!loaded.movie) return Fail("info", loaded.problem);
    const movie::Movie& m = *loaded.movie;

    std::printf("version        %u\n", m.version);
    std::printf("compression    %s\n", CompressionName(m.compression));
    // Pixel sizes use whole-number division, which drops the fraction: 2026 twips print as 101
    // pixels. The offset goes through Decimal and keeps it: -30 twips print as -1.5.
    std::printf(
        "stage          %d x %d twips, %d x %d pixels, offset %d, %d twips (%s, %s pixels)\n",
        m.stage.Width(), m.stage.Height(), m.stage.Width() / 20, m.stage.Height() / 20,
        m.stage.xMin, m.stage.yMin, Decimal(m.stage.xMin / 20.0).c_str(),
        Decimal(m.stage.yMin / 20.0).c_str());
    std::printf("frame rate     %s per second\n", Decimal(m.frameRate).c_str());
    // The three counts can differ: what the header claims, what the file holds, and what
    // FrameCountOf makes of both.
    std::printf("frames         %u in the header, %zu present, %u played\n", m.headerFrameCount,
                m.root.frames.size(), movie::FrameCountOf(m.headerFrameCount, m.root));
    if (m.background) {
        std::printf("background     #%02x%02x%02x\n", m.background->r, m.background->g,
                    m.background->b);
    } else {
        std::printf("background     none (white)\n");
    }
    std::printf("tags\n");
    for (const auto& [code, count] : m.tagCounts) {
        std::printf("  %-28s %u\n", TagName(code).c_str(), count);
    }
    PrintBitmapsAndButtons(m);
    cli::PrintTextInfo(m);
    cli::PrintSoundInfo(m);
    return 0;
}

// Checks the options first, then loads the movie, since the default size and the last valid frame
// are known only from it. The picture is written only once the control stands on the wanted frame.
int RunRender(const std::vector<std::string>& argv) {
    const cli::Arguments args =
        ParseArguments(argv, {"--frame", "--advance", "--size", "--quality", "--out"});
    if (!args.problem.empty()) return BadUsage("render", args.problem, kRenderUsage);
    if (args.positional.size() != 1) return BadUsage("render", "give one movie", kRenderUsage);
    const auto frameText = args.Option("--frame");
    const auto advanceText = args.Option("--advance");
    // Equal means that both are given or neither is; exactly one must be.
    if (frameText.has_value() == advanceText.has_value()) {
        return BadUsage("render", "give either --frame or --advance", kRenderUsage);
    }
    const auto out = args.Option("--out");
    if (!out) return BadUsage("render", "give --out", kRenderUsage);
    const auto count = WholeNumber(frameText ? *frameText : *advanceText);
    // Frames count from 0 but an advance takes at least 1, so the lower limit depends on the
    // option. The upper limit makes the later narrowing to int32_t lossless.
    if (!count || *count < (frameText ? 0 : 1) || *count > INT32_MAX) {
        return BadUsage("render",
                        frameText ? "--frame takes a frame number from 0"
                                  : "--advance takes a number of frames from 1",
                        kRenderUsage);
    }
    std::string problem;
    const auto quality = QualityOption(args.Option("--quality"), problem);
    if (!quality) return BadUsage("render", problem, kRenderUsage);

    const LoadedMovie loaded = Load(args.positional[0]);
    if (!loaded.movie) return Fail("render", loaded.problem);
    // `problem` is reused from the quality check, which has already returned if it wrote anything
    // there.
    const auto size = PictureSize(args.Option("--size"), *loaded.movie, problem);
    if (!size) return BadUsage("render", problem, kRenderUsage);

    // The control itself, sized to the picture: --frame as the preview shows a frame (loaded
    // standing, then sent there), --advance as a playing control runs (frame 0 on load, then one
    // timer tick per further frame).
    controls::HeadlessFlashControl swf;
    // Set ahead of ShowMovie so that the movie loads in the right state: playing for --advance,
    // standing for --frame.
    swf.SetPlaying(advanceText.has_value());
    swf.SetQuality(*quality);
    swf.Move(0, 0, size->first * controls::kTwipsPerPixelAt96Dpi,
             size->second * controls::kTwipsPerPixelAt96Dpi);
    swf.ShowMovie(WidePath(args.positional[0]), loaded.movie);
    if (frameText) {
        // Frames are numbered from 0, so a movie of 10 accepts 0 to 9. This depends on the movie
        // and not on the form of the call, so it ends with kFailed and not with the usage line.
        if (*count >= swf.TotalFrames()) {
            return Fail("render", L"the movie has frames 0 to " +
                                      std::to_wstring(swf.TotalFrames() - 1) + L" only");
        }
        swf.GotoFrame(static_cast<int32_t>(*count));
    } else {
        // Starts at 1 because loading already shows the first frame: --advance 5 ticks four times,
        // and --advance 1 not at all.
        for (int64_t i = 1; i < *count; ++i) swf.Tick();
    }
    const varnex::Result written = movie::WriteImageFile(WidePath(*out), swf.Picture());
    if (!written) return Fail("render", written.reason);
    return 0;
}

// Measures ticking and drawing together and prints one figure, frames per second.
int RunBench(const std::vector<std::string>& argv) {
    const cli::Arguments args =
        ParseArguments(argv, {"--size", "--frames", "--quality", "--threads"});
    if (!args.problem.empty()) return BadUsage("bench", args.problem, kBenchUsage);
    if (args.positional.size() != 1) return BadUsage("bench", "give one movie", kBenchUsage);
    int64_t frames = 500;
    if (const auto text = args.Option("--frames")) {
        const auto n = WholeNumber(*text);
        // The limits apply only to a number that is given; without --frames the run draws 500.
        if (!n || *n < 1 || *n > 100'000'000) {
            return BadUsage("bench", "--frames takes a number of frames from 1", kBenchUsage);
        }
        frames = *n;
    }
    // As the player draws (a thread a processor) unless told.
    int threads = movie::DrawingThreads();
    if (const auto text = args.Option("--threads")) {
        const auto n = WholeNumber(*text);
        if (!n || *n < 1 || *n > 64) {
            return BadUsage("bench", "--threads takes a number of threads from 1 to 64",
                            kBenchUsage);
        }
        threads = static_cast<int>(*n);
    }
    std::string problem;
    const auto quality = QualityOption(args.Option("--quality"), problem);
    if (!quality) return BadUsage("bench", problem, kBenchUsage);
    const LoadedMovie loaded = Load(args.positional[0]);
    if (!loaded.movie) return Fail("bench", loaded.problem);
    const auto size = PictureSize(args.Option("--size"), *loaded.movie, problem);
    if (!size) return BadUsage("bench", problem, kBenchUsage);

    controls::HeadlessFlashControl swf;
    swf.SetQuality(*quality);
    swf.SetDrawingThreads(threads);
    swf.ShowMovie(WidePath(args.positional[0]), loaded.movie);
    // The control is not sized with Move here; the size reaches it through the picture it draws
    // into. The one picture is reused for every frame, so allocating it is not part of the
    // measured time.
    movie::Image picture(size->first, size->second);
    // The clock starts after parsing and loading, so only the loop is measured.
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < frames; ++i) {
        // The first frame is drawn as loaded, so 500 frames take 500 draws and 499 ticks.
        if (i > 0) swf.Tick();
        swf.Draw(picture);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Keeps the division below from dividing by zero if the clock did not move during a very short
    // run.
    const double seconds = spent.count() > 0 ? spent.count() : 1e-9;
    // 500 frames in 2 seconds print as "250 fps".
    std::printf("%.0f fps\n", static_cast<double>(frames) / seconds);
    return 0;
}

// Runs the movie headless as the control plays it (frame 1 on load, one tick per further
// frame) and prints its trace() lines; requests the movie makes go to standard error.
int RunTrace(const std::vector<std::string>& argv) {
    const cli::Arguments args = ParseArguments(argv, {"--frames"});
    if (!args.problem.empty()) return BadUsage("trace", args.problem, kTraceUsage);
    if (args.positional.size() != 1) return BadUsage("trace", "give one movie", kTraceUsage);
    const LoadedMovie loaded = Load(args.positional[0]);
    if (!loaded.movie) return Fail("trace", loaded.problem);
    // Without --frames the run covers the count that info prints as played, which is one pass
    // through the main timeline.
    int64_t frames = movie::FrameCountOf(loaded.movie->headerFrameCount, loaded.movie->root);
    if (const auto text = args.Option("--frames")) {
        const auto n = WholeNumber(*text);
        if (!n || *n < 1 || *n > 100'000'000) {
            return BadUsage("trace", "--frames takes a number of frames from 1", kTraceUsage);
        }
        frames = *n;
    }
    movie::MoviePlayer player;
    movie::script::ScriptOutput output;
    output.trace = [](const std::string& line) {
        // A carriage return inside a traced text ends a line as a line feed does.
        std::string text = line;
        for (char& c : text)
            if (c == '\r') c = '\n';
        // Written by length, so a zero byte inside the text does not cut the line short.
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    };
    // Requests and reports go to standard error, so standard output holds the trace lines alone
    // and can be compared or piped.
    output.request = [](const std::string& url, const std::string& target) {
        std::fprintf(stderr, "request: %s target: %s\n", url.c_str(), target.c_str());
    };
    output.report = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
    };
    // Has to come before Load, which already plays the first frame; output from its scripts would
    // otherwise have nowhere to go.
    player.SetScriptOutput(std::move(output));
    player.Load(loaded.movie);
    // One tick fewer than frames, because Load accounts for the first.
    for (int64_t i = 1; i < frames; ++i) player.Tick();
    std::fflush(stdout);
    return 0;
}

}  // namespace

namespace cli {

std::vector<Command> MovieCommands() {
    // Each entry pairs a name with the usage constant its function prints on a bad call. The order
    // is the one in which the usage text lists them.
    return {
        {"info", kInfoUsage, RunInfo},
        {"render", kRenderUsage, RunRender},
        {"bench", kBenchUsage, RunBench},
        {"trace", kTraceUsage, RunTrace},
    };
}

}  // namespace cli

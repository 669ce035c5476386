// Feeds arbitrary bytes through everything a user's file reaches: the parser, the timeline
// (including jumps), the renderer at both qualities and the sound a frame plays.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "movie/format/action_writer.h"
#include "movie/image.h"
#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/render/render.h"
#include "movie/format/swf_writer.h"

namespace {

// Small limits keep each run quick; the same code paths guard the real limits.
movie::ParseLimits FuzzLimits() {
    movie::ParseLimits limits;
    limits.maxFileBytes = size_t{16} << 20;
    limits.maxEdges = 200'000;
    return limits;
}

// A script that loops until the action budget stops it takes seconds at the real budget under
// the sanitizers; a smaller one reaches the same stop in milliseconds.
movie::script::ScriptLimits FuzzScriptLimits() {
    movie::script::ScriptLimits limits;
    limits.maxActionsPerFrame = 200'000;
    limits.maxObjects = 100'000;
    return limits;
}

// The input as the bytecode of a frame script, in a movie with a clip to work on: scripts reach
// far more of the machine this way than through a whole file the fuzzer must first get right.
void RunAsScript(const uint8_t* data, size_t size) {
    movie::PlaceObject clip = movie::Place(1, 2);
    clip.name = "mc";
    const std::vector<uint8_t> code(data, data + size);
    movie::SwfWriter w;
    w.DefineSprite(2, movie::SwfWriter().DoAction(code).ShowFrame())
        .PlaceObject2(clip)
        .DoAction(code)
        .ShowFrame()
        .DoAction(code)
        .ShowFrame();
    movie::SwfHeader header;
    header.version = size > 0 && (data[0] & 1) ? 6 : 10;
    const auto parsed = movie::ParseMovie(w.Finish(header), FuzzLimits());
    if (!parsed.result.ok) return;
    movie::MoviePlayer player(movie::TimelineLimits{}, FuzzScriptLimits());
    player.Load(parsed.movie);
    for (int i = 0; i < 3; ++i) player.Tick();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 65536) RunAsScript(data, size);
    const auto parsed = movie::ParseMovie(std::span<const uint8_t>(data, size), FuzzLimits());
    if (!parsed.result.ok) return 0;

    movie::MoviePlayer player(movie::TimelineLimits{}, FuzzScriptLimits());
    player.Load(parsed.movie);
    movie::Image image(64, 48);
    player.Render(image, {movie::Quality::High});
    // A frame's worth of sound at 44.1 kHz after each step: stream blocks are decoded and
    // every playing sound mixed as they would be heard.
    std::vector<int16_t> sound(2 * 44100 / 12);
    for (int i = 0; i < 4; ++i) {
        player.Tick();
        player.MixSound(sound);
    }
    player.Render(image, {movie::Quality::Low});
    if (player.TotalFrames() > 0) {
        player.GotoFrame(player.TotalFrames() - 1);
        player.GotoFrame(0);
        player.Render(image, {movie::Quality::High});
    }
    return 0;
}

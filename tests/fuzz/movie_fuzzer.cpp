// Feeds arbitrary bytes through everything a user's file reaches: the parser, the timeline
// (including jumps) and the renderer at both qualities.

#include <cstddef>
#include <cstdint>
#include <span>

#include "movie/image.h"
#include "movie/movie_player.h"
#include "movie/parse.h"
#include "movie/render/render.h"

namespace {

// Small limits keep each run quick; the same code paths guard the real limits.
movie::ParseLimits FuzzLimits() {
    movie::ParseLimits limits;
    limits.maxFileBytes = size_t{16} << 20;
    limits.maxEdges = 200'000;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = movie::ParseMovie(std::span<const uint8_t>(data, size), FuzzLimits());
    if (!parsed.result.ok) return 0;

    movie::MoviePlayer player;
    player.Load(parsed.movie);
    movie::Image image(64, 48);
    player.Render(image, {movie::Quality::High});
    for (int i = 0; i < 4; ++i) player.Tick();
    player.Render(image, {movie::Quality::Low});
    if (player.TotalFrames() > 0) {
        player.GotoFrame(player.TotalFrames() - 1);
        player.GotoFrame(0);
        player.Render(image, {movie::Quality::High});
    }
    return 0;
}

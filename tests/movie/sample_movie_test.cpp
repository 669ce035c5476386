/*
 * Builds the sample movie, parses it and plays it, checking its header values and that its picture
 * is detailed and changes as the player ticks.
 */
#include "movie/format/sample_movie.h"

#include <gtest/gtest.h>

#include <set>

#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"

namespace {

// Ticks add to wherever the player already stands, so calls on one player must come in playing
// order.
movie::Image FrameAfterTicks(movie::MoviePlayer& player, int ticks) {
    for (int i = 0; i < ticks; ++i) player.Tick();
    movie::Image image(320, 240);
    player.Render(image, {movie::Quality::High});
    return image;
}

size_t DistinctColours(const movie::Image& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        // Packs red, green and blue into one key, so (1, 2, 3) gives 0x010203; alpha is left out
        // and cannot make two colours differ.
        colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    }
    return colours.size();
}

TEST(SampleMovie, ParsesAsAnAnimatedCompressedMovie) {
    const auto bytes = movie::SampleMovie();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 'C');  // zlib-compressed

    const auto parsed = movie::ParseMovie(bytes);
    ASSERT_TRUE(parsed.result.ok);
    // The stage is measured in twips, 20 to a pixel.
    EXPECT_EQ(parsed.movie->stage.Width(), 640 * 20);
    EXPECT_EQ(parsed.movie->stage.Height(), 480 * 20);
    EXPECT_EQ(parsed.movie->headerFrameCount, 48);

    movie::MoviePlayer player;
    player.Load(parsed.movie);
    const auto first = FrameAfterTicks(player, 0);
    const auto later = FrameAfterTicks(player, 12);
    // A real picture, not a plain background, and one that moves.
    EXPECT_GT(DistinctColours(first), 50u);
    EXPECT_NE(first.rgba, later.rgba);
}

}  // namespace

#pragma once
// A movie standing for a game's title screen: large layers under filters. A backdrop of soft
// blobs blurred, a panel across most of the stage with a drop shadow, a title with a glow and a
// row of buttons with smaller shadows, each moving a little every frame. Written by our own movie
// writer and parsed back as any movie file would be.

#include <cstdint>
#include <vector>

namespace bench {

struct FilterArtSize {
    int frames = 48;
};

// The movie file's bytes, stage 550 x 400 pixels.
std::vector<uint8_t> FilterArtMovie(const FilterArtSize& size = {});

}  // namespace bench

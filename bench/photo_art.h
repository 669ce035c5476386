#pragma once
// A movie standing for a photograph faded across the stage: a photo-like picture of 639 x 480
// pixels (smooth light, a few soft shapes and grain) laid as a bitmap fill over the whole 400 x 400
// stage, smoothed, faded by an alpha colour transform that changes every frame; above it, within
// a moving mask, the same picture twice more, once not smoothed, once smoothed and zoomed, each
// faded and tinted differently every frame. Written by our own movie writer and parsed back as
// any movie file would be.

#include <cstdint>
#include <vector>

namespace bench {

struct PhotoArtSize {
    int photoWidth = 639, photoHeight = 480;
    int frames = 48;
};

// The movie file's bytes, stage 400 x 400 pixels.
std::vector<uint8_t> PhotoArtMovie(const PhotoArtSize& size = {});

}  // namespace bench

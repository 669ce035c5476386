#pragma once
// A movie standing for art drawn in layers, as artists draw in the authoring tool: one shape
// whose fills come in many style groups, each group a layer painted over those before it. Each
// layer is a large blob filling most of its box with smaller blobs on it, all straight edges and
// solid fills; the boxes of the layers add up to some seventy times the shape's own area, a few
// hundred of them spanning more than a tenth of it, so that most of what a layer paints is
// painted over by later ones. Zoomed and panned a little every frame, so that nothing drawn in
// one frame can be kept for the next. Written by our own movie writer and parsed back as any
// movie file would be.

#include <cstdint>
#include <vector>

namespace bench {

struct LayeredArtSize {
    int layers = 1200;
    int wideLayers = 272;      // layers whose box spans more than a tenth of the shape
    int blobsPerLayer = 18;    // each a fill of its own
    int cornersPerBlob = 16;   // straight edges around each blob
    int translucentEvery = 0;  // every n-th fill translucent (0: none, as DefineShape2 gives)
    int frames = 96;
};

// The movie file's bytes, stage 550 x 400 pixels; DefineShape2 unless translucent fills are
// asked for (DefineShape3, which carries alpha).
std::vector<uint8_t> LayeredArtMovie(const LayeredArtSize& size = {});

}  // namespace bench

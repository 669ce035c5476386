#pragma once
// A movie standing for detailed vector art that slowly moves: one shape of about 250,000 edges
// and 20,000 fills (a field of irregular cells bounded by curves and straight pieces, solid and
// gradient fills, each edge shared by the two cells it parts), zoomed and panned a little every
// frame, so that nothing drawn in one frame can be kept for the next. Written by our own movie
// writer and parsed back as any movie file would be.

#include <cstdint>
#include <vector>

namespace bench {

struct HeavyArtSize {
    int columns = 160, rows = 125;  // cells: 20,000
    int piecesPerSide = 6;          // edges on each side of a cell, curves and lines in turn
    int frames = 96;
};

// The movie file's bytes, stage 550 x 400 pixels.
std::vector<uint8_t> HeavyArtMovie(const HeavyArtSize& size = {});

}  // namespace bench

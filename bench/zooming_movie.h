#pragma once
// The moving part of the art benchmarks' movies: one shape on a 550 x 400 stage, zoomed in
// slowly towards a point that drifts from the centre, so that nothing drawn in one frame can be
// kept for the next.

#include <cstdint>
#include <vector>

#include "movie/format/swf_writer.h"

namespace bench {

// Places shape `shapeId`, already defined in `tags`, for `frames` frames, zooming from 1.05 to
// 1.4 towards the stage point (0.5 + driftX t, 0.5 + driftY t) of the stage's size at time t in
// [0, 1), and returns the movie file's bytes.
std::vector<uint8_t> ZoomingMovie(movie::SwfWriter& tags, uint16_t shapeId, int frames,
                                  double driftX, double driftY);

}  // namespace bench

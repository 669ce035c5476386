/*
 * Writes a movie in which one shape is placed once and then only moved, frame by frame, with a new
 * matrix each time, before the file is closed with Zlib compression.
 */
#include "zooming_movie.h"

namespace bench {

std::vector<uint8_t> ZoomingMovie(movie::SwfWriter& tags, uint16_t shapeId, int frames,
                                  double driftX, double driftY) {
    constexpr double kStageWidth = 550 * 20, kStageHeight = 400 * 20;
    constexpr uint16_t kDepth = 1;
    for (int f = 0; f < frames; ++f) {
        // The last frame has t = (frames - 1) / frames, so with 10 frames the scale ends at 1.365.
        const double t = static_cast<double>(f) / frames;
        const double scale = 1.05 + 0.35 * t;
        const double towardsX = kStageWidth * (0.5 + driftX * t),
                     towardsY = kStageHeight * (0.5 + driftY * t);
        movie::PlaceObject place;
        place.depth = kDepth;
        place.move = f > 0;
        if (f == 0) place.characterId = shapeId;
        // The translation puts the point (towardsX, towardsY) at the stage centre: x = towardsX
        // gives towardsX * scale + 11000 / 2 - towardsX * scale = 5500.
        place.matrix = movie::Matrix{scale,
                                     0,
                                     0,
                                     scale,
                                     kStageWidth / 2.0 - towardsX * scale,
                                     kStageHeight / 2.0 - towardsY * scale};
        tags.PlaceObject2(place);
        tags.ShowFrame();
    }
    movie::SwfHeader header;
    header.compression = movie::Compression::Zlib;
    return tags.Finish(header);
}

}  // namespace bench

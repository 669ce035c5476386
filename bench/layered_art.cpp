#include "layered_art.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "movie/format/swf_writer.h"
#include "zooming_movie.h"

namespace bench {

namespace {

using movie::Rgba;

constexpr int32_t kStageWidth = 550 * 20, kStageHeight = 400 * 20;
constexpr uint16_t kShapeId = 1;
constexpr double kPi = 3.14159265358979323846;

// An irregular closed blob of `corners` straight edges within the ellipse of radii (rx, ry)
// around (cx, cy), each corner pulled in by up to a third.
void AddBlob(movie::ShapeBuilder& shape, double cx, double cy, double rx, double ry, int corners,
             uint32_t fill, std::mt19937& random) {
    std::uniform_real_distribution<double> pull(0.67, 1.0);
    const double turn = std::uniform_real_distribution<double>(0, 2 * kPi)(random);
    const auto corner = [&](int i) {
        const double angle = turn + 2 * kPi * i / corners;
        const double k = pull(random);
        return std::pair<int32_t, int32_t>{
            static_cast<int32_t>(std::lround(cx + rx * k * std::cos(angle))),
            static_cast<int32_t>(std::lround(cy + ry * k * std::sin(angle)))};
    };
    const auto [x0, y0] = corner(0);
    shape.Fill0(0).Fill1(fill).MoveTo(x0, y0);
    for (int i = 1; i < corners; ++i) {
        const auto [x, y] = corner(i);
        shape.LineTo(x, y);
    }
    shape.LineTo(x0, y0);
}

}  // namespace

std::vector<uint8_t> LayeredArtMovie(const LayeredArtSize& size) {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> channel(0, 255);
    // Which layers are wide, spread through the drawing's order.
    std::vector<bool> wide(static_cast<size_t>(size.layers), false);
    std::fill_n(wide.begin(), std::min(size.wideLayers, size.layers), true);
    std::shuffle(wide.begin(), wide.end(), random);
    const bool translucent = size.translucentEvery > 0;
    movie::ShapeBuilder shape;
    int fillCount = 0;
    for (int layer = 0; layer < size.layers; ++layer) {
        if (layer > 0) shape.NewStyleGroup();
        // A box of a tenth to a third of the shape for wide layers, of 0.2% to 2% for the rest:
        // the boxes add up to about seventy times the shape's area.
        const double share = wide[static_cast<size_t>(layer)] ? 0.1 + 0.25 * unit(random)
                                                              : 0.002 + 0.018 * unit(random);
        const double aspect = 0.6 + 0.8 * unit(random);
        const double area = share * kStageWidth * kStageHeight;
        const double boxWidth = std::min<double>(kStageWidth, std::sqrt(area * aspect));
        const double boxHeight = std::min<double>(kStageHeight, area / boxWidth);
        const double left = unit(random) * (kStageWidth - boxWidth);
        const double top = unit(random) * (kStageHeight - boxHeight);
        const double cx = left + boxWidth / 2, cy = top + boxHeight / 2;
        for (int b = 0; b < size.blobsPerLayer; ++b) {
            const bool seeThrough = translucent && ++fillCount % size.translucentEvery == 0;
            const Rgba color{static_cast<uint8_t>(channel(random)),
                             static_cast<uint8_t>(channel(random)),
                             static_cast<uint8_t>(channel(random)),
                             static_cast<uint8_t>(seeThrough ? 140 : 255)};
            const uint32_t fill = shape.AddFill(movie::SolidFill(color));
            if (b == 0) {
                // The layer's ground, filling most of its box.
                AddBlob(shape, cx, cy, boxWidth / 2, boxHeight / 2, size.cornersPerBlob, fill,
                        random);
                continue;
            }
            // Details on it, a fifth to a half of the box across.
            const double scale = 0.1 + 0.15 * unit(random);
            const double x = left + boxWidth * (0.2 + 0.6 * unit(random));
            const double y = top + boxHeight * (0.2 + 0.6 * unit(random));
            AddBlob(shape, x, y, boxWidth * scale, boxHeight * scale, size.cornersPerBlob, fill,
                    random);
        }
    }
    movie::SwfWriter tags;
    tags.SetBackgroundColor({255, 255, 255, 255});
    tags.DefineShape(kShapeId, shape, translucent ? 3 : 2);
    // A slow zoom in towards a point left of the centre, drifting down as it goes.
    return ZoomingMovie(tags, kShapeId, size.frames, -0.08, 0.06);
}

}  // namespace bench

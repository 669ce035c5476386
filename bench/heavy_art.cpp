#include "heavy_art.h"

#include <cmath>
#include <random>

#include "movie/format/swf_writer.h"
#include "zooming_movie.h"

namespace bench {

namespace {

using movie::FillKind;
using movie::Matrix;
using movie::Rgba;

constexpr int32_t kStageWidth = 550 * 20, kStageHeight = 400 * 20;
constexpr uint16_t kShapeId = 1;

struct Vertex {
    int32_t x, y;
};

// The corners of the cells: a grid shaken by up to a quarter of a cell, so that no two cells
// are alike and no edge is axis-aligned.
std::vector<Vertex> Corners(const HeavyArtSize& size, std::mt19937& random) {
    const double cellWidth = static_cast<double>(kStageWidth) / size.columns;
    const double cellHeight = static_cast<double>(kStageHeight) / size.rows;
    std::uniform_real_distribution<double> shake(-0.25, 0.25);
    std::vector<Vertex> corners;
    for (int r = 0; r <= size.rows; ++r) {
        for (int c = 0; c <= size.columns; ++c) {
            const bool inside = r > 0 && r < size.rows && c > 0 && c < size.columns;
            const double x = (c + (inside ? shake(random) : 0)) * cellWidth;
            const double y = (r + (inside ? shake(random) : 0)) * cellHeight;
            corners.push_back(
                {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
        }
    }
    return corners;
}

// One fill in ten a gradient sized to its cell, the rest solid, a few of them translucent.
movie::FillStyle CellFill(const HeavyArtSize& size, int row, int column, std::mt19937& random) {
    std::uniform_int_distribution<int> channel(0, 255);
    const Rgba color{static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                     static_cast<uint8_t>(channel(random)),
                     static_cast<uint8_t>(random() % 8 == 0 ? 160 : 255)};
    const int kind = static_cast<int>(random() % 10);
    if (kind >= 2) return movie::SolidFill(color);
    const double cellWidth = static_cast<double>(kStageWidth) / size.columns;
    const double scale = 2 * cellWidth / 32768;
    const Matrix square{
        scale, 0, 0, scale, (column + 0.5) * cellWidth, (row + 0.5) * kStageHeight / size.rows};
    const Rgba other{color.b, color.r, color.g, 255};
    return movie::GradientFill(kind == 0 ? FillKind::LinearGradient : FillKind::RadialGradient,
                               square, {{0, color}, {255, other}});
}

// A side from `a` to `b` in pieces, curves bowing a little to either side between straight ones.
void AddSide(movie::ShapeBuilder& shape, Vertex a, Vertex b, uint32_t fill0, uint32_t fill1,
             int pieces, std::mt19937& random) {
    std::uniform_real_distribution<double> bow(-0.3, 0.3);
    shape.Fill0(fill0).Fill1(fill1).MoveTo(a.x, a.y);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const auto at = [&](double t) {
        return Vertex{static_cast<int32_t>(std::lround(a.x + dx * t)),
                      static_cast<int32_t>(std::lround(a.y + dy * t))};
    };
    for (int i = 0; i < pieces; ++i) {
        const Vertex to = at(static_cast<double>(i + 1) / pieces);
        if (i % 2 == 0) {
            const double bend = bow(random);
            const Vertex mid = at((i + 0.5) / pieces);
            shape.CurveTo(static_cast<int32_t>(std::lround(mid.x - dy * bend / pieces)),
                          static_cast<int32_t>(std::lround(mid.y + dx * bend / pieces)), to.x,
                          to.y);
        } else {
            shape.LineTo(to.x, to.y);
        }
    }
}

}  // namespace

std::vector<uint8_t> HeavyArtMovie(const HeavyArtSize& size) {
    std::mt19937 random(20261216);
    movie::ShapeBuilder shape;
    const auto cell = [&](int r, int c) -> uint32_t {
        if (r < 0 || c < 0 || r >= size.rows || c >= size.columns) return 0;
        return static_cast<uint32_t>(r * size.columns + c + 1);
    };
    for (int r = 0; r < size.rows; ++r) {
        for (int c = 0; c < size.columns; ++c) shape.AddFill(CellFill(size, r, c, random));
    }
    const std::vector<Vertex> corners = Corners(size, random);
    const auto corner = [&](int r, int c) { return corners[r * (size.columns + 1) + c]; };
    // Sides run left to right or top to bottom; the cell above or to the right lies on their
    // fill0 side.
    for (int r = 0; r <= size.rows; ++r) {
        for (int c = 0; c < size.columns; ++c) {
            AddSide(shape, corner(r, c), corner(r, c + 1), cell(r - 1, c), cell(r, c),
                    size.piecesPerSide, random);
        }
    }
    for (int r = 0; r < size.rows; ++r) {
        for (int c = 0; c <= size.columns; ++c) {
            AddSide(shape, corner(r, c), corner(r + 1, c), cell(r, c), cell(r, c - 1),
                    size.piecesPerSide, random);
        }
    }
    movie::SwfWriter tags;
    tags.SetBackgroundColor({255, 255, 255, 255});
    tags.DefineShape(kShapeId, shape, 3);
    // A slow zoom in towards a point right of the centre, drifting up as it goes.
    return ZoomingMovie(tags, kShapeId, size.frames, 0.1, -0.05);
}

}  // namespace bench

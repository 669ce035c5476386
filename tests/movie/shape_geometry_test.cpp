// Flattening kept from frame to frame: whatever scales a shape was drawn at before, its points
// for a scale are the very points a shape flattened afresh for that scale gets, so a frame's
// pixels never depend on the frames before it.

#include <gtest/gtest.h>

#include <vector>

#include "movie/model.h"
#include "movie/render/flatten.h"
#include "movie/render/shape_geometry.h"

namespace movie {
namespace {

constexpr double kTolerance = 0.1;

Edge Curve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, uint32_t fill0,
           uint32_t fill1) {
    Edge e;
    e.x0 = x0, e.y0 = y0, e.cx = cx, e.cy = cy, e.x1 = x1, e.y1 = y1;
    e.curved = true;
    e.fill0 = fill0, e.fill1 = fill1;
    return e;
}

// Curves of every bend from none to one past the piece cap, straight edges, and a curve only
// stroked, which is never flattened with the fills.
Shape MixedShape(int curves, int32_t largestBend) {
    Shape shape;
    shape.fills.resize(2);
    shape.lines.resize(1);
    shape.groups = {{2, 1}};
    for (int i = 0; i < curves; ++i) {
        const int32_t bend = static_cast<int32_t>(static_cast<int64_t>(largestBend) * i / curves);
        const int32_t x = i * 40;
        shape.edges.push_back(Curve(x, 0, x + 20, bend, x + 40, 0, 1, 2));
        if (i % 5 == 0) {
            Edge line;
            line.x0 = x, line.y0 = 0, line.x1 = x + 40, line.y1 = 300;
            line.fill1 = 1;
            shape.edges.push_back(line);
        }
    }
    Edge stroked = Curve(0, 0, 5000, 5000, 9000, 0, 0, 0);
    stroked.line = 1;
    shape.edges.push_back(stroked);
    return shape;
}

void ExpectSameFlattening(const Shape& shape, const ShapeGeometry& kept, double scale) {
    ShapeGeometry fresh;
    fresh.Group(shape);
    const bool flat = fresh.Flatten(shape, scale, kTolerance);
    ASSERT_EQ(kept.Flat(), flat) << "scale " << scale;
    EXPECT_EQ(kept.TooFineFor(scale), fresh.TooFineFor(scale)) << "scale " << scale;
    if (!flat) return;
    for (uint32_t edge = 0; edge < shape.edges.size(); ++edge) {
        const auto a = kept.PointsOf(edge), b = fresh.PointsOf(edge);
        ASSERT_EQ(a.size(), b.size()) << "edge " << edge << " at scale " << scale;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].x, b[i].x) << "edge " << edge << " at scale " << scale;
            EXPECT_EQ(a[i].y, b[i].y) << "edge " << edge << " at scale " << scale;
        }
    }
}

TEST(ShapeGeometryTest, FlatteningKeptAcrossZoomsEqualsFlatteningAfresh) {
    // A slow zoom that moves a few curves past a piece at a time, jumps both ways that move
    // most of them, and a return to where it began.
    const Shape shape = MixedShape(400, 60000);
    ShapeGeometry kept;
    kept.Group(shape);
    for (const double scale : {0.05, 0.0502, 0.0505, 0.051, 0.3, 0.05, 2.0, 0.001, 0.05, 7.5}) {
        ASSERT_TRUE(kept.Flatten(shape, scale, kTolerance));
        ExpectSameFlattening(shape, kept, scale);
    }
}

TEST(ShapeGeometryTest, ZoomPastThePointBudgetLeavesNothingFlatThenFlattensAgain) {
    // Enough curves at the piece cap to pass kMaxPoints: the zoom that reaches it gives up
    // whether it starts from a kept flattening or not, and the one after starts over.
    const int curves = static_cast<int>(ShapeGeometry::kMaxPoints / kMaxCurvePieces) + 50;
    const Shape shape = MixedShape(curves, 2000);
    ShapeGeometry kept;
    kept.Group(shape);
    ASSERT_TRUE(kept.Flatten(shape, 0.5, kTolerance));
    EXPECT_FALSE(kept.Flatten(shape, 5000, kTolerance));
    ExpectSameFlattening(shape, kept, 5000);
    EXPECT_TRUE(kept.TooFineFor(6000));
    ASSERT_TRUE(kept.Flatten(shape, 0.6, kTolerance));
    ExpectSameFlattening(shape, kept, 0.6);
}

TEST(ShapeGeometryTest, ExtentHoldsEveryFillEdgeWithItsControlPoints) {
    // Lines of a shape that lands within range are added unchecked: the box must hold every
    // point flattening can give, a curve's control point included, and needs nothing only
    // stroked.
    Shape shape;
    shape.fills.resize(2);
    shape.lines.resize(1);
    shape.groups = {{2, 1}};
    shape.edges.push_back(Curve(0, 0, -500, 900, 100, 0, 1, 2));
    Edge line;
    line.x0 = 100, line.y0 = 0, line.x1 = 0, line.y1 = -30;
    line.fill0 = 1;
    shape.edges.push_back(line);
    Edge stroked = Curve(-90000, -90000, 90000, 90000, 80000, -80000, 0, 0);
    stroked.line = 1;
    shape.edges.push_back(stroked);
    ShapeGeometry geometry;
    geometry.Group(shape);
    EXPECT_EQ(geometry.extentX0, -500);
    EXPECT_EQ(geometry.extentY0, -30);
    EXPECT_EQ(geometry.extentX1, 100);
    EXPECT_EQ(geometry.extentY1, 900);

    // A shape with no fill edge has an empty box.
    shape.edges = {stroked};
    geometry.Group(shape);
    EXPECT_GT(geometry.extentX0, geometry.extentX1);
}

}  // namespace
}  // namespace movie

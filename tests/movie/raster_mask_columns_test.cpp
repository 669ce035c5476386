// Masks are sampled at four positions across a pixel: an edge most of the way across still
// covers the pixel fully, where an ordinary fill covers it in sixteenths.

#include <gtest/gtest.h>

#include "movie/raster.h"

namespace movie {
namespace {

// Coverage of pixel (x, 0) for a rectangle from x = 0 to `right` on a one-row target.
int CoverageAt(bool coarse, double right, int x) {
    Rasterizer r;
    r.Reset(16, 1, true);
    r.SetCoarseColumns(coarse);
    r.AddPolygon({{0, 0}, {right, 0}, {right, 1}, {0, 1}});
    int found = 0;
    r.Sweep(
        FillRule::EvenOdd, 1,
        [&](int, uint32_t, int from, int length, const uint8_t* c, bool) {
            if (x >= from && x < from + length) found = c[x - from];
        },
        [](int, int, int) {});
    return found;
}

TEST(RasterMaskColumns, FourPositionsAPixelAcrossForMasks) {
    struct Case {
        double right;
        int fine, coarse;  // coverage of pixel 10
    };
    // Sixteen positions sit at (k + 0.5) / 16, four at (k + 0.5) / 4.
    for (const Case& c :
         {Case{10.95, 239, 255}, Case{10.45, 112, 128}, Case{10.10, 32, 0}, Case{11.0, 255, 255}}) {
        SCOPED_TRACE(c.right);
        EXPECT_NEAR(CoverageAt(false, c.right, 10), c.fine, 1);
        EXPECT_NEAR(CoverageAt(true, c.right, 10), c.coarse, 1);
    }
}

TEST(RasterMaskColumns, ResetGoesBackToSixteenPositions) {
    Rasterizer r;
    r.Reset(16, 1, true);
    r.SetCoarseColumns(true);
    r.Reset(16, 1, true);
    r.AddPolygon({{0, 0}, {10.95, 0}, {10.95, 1}, {0, 1}});
    int found = -1;
    r.Sweep(
        FillRule::EvenOdd, 1,
        [&](int, uint32_t, int from, int length, const uint8_t* c, bool) {
            if (10 >= from && 10 < from + length) found = c[10 - from];
        },
        [](int, int, int) {});
    EXPECT_NEAR(found, 239, 1);
}

}  // namespace
}  // namespace movie

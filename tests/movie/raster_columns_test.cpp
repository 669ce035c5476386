// Anti-aliased sweeps sample four positions across a pixel: an edge most of the way across still
// covers the pixel fully, and one just inside it leaves the pixel bare.

#include <gtest/gtest.h>

#include "movie/render/raster.h"

namespace movie {
namespace {

// Coverage of pixel (x, 0) for a rectangle from x = 0 to `right` on a one-row target.
int CoverageAt(bool antiAliased, double right, int x) {
    Rasterizer r;
    r.Reset(16, 1, antiAliased);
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

TEST(RasterColumns, FourPositionsAPixelAcross) {
    struct Case {
        double right;
        int antiAliased, aliased;  // coverage of pixel 10
    };
    // The four positions sit at 0.125, 0.375, 0.625 and 0.875; the aliased one at 0.5.
    for (const Case& c : {Case{10.95, 255, 255}, Case{10.80, 191, 255}, Case{10.45, 128, 0},
                          Case{10.30, 64, 0}, Case{10.10, 0, 0}, Case{11.0, 255, 255}}) {
        SCOPED_TRACE(c.right);
        EXPECT_NEAR(CoverageAt(true, c.right, 10), c.antiAliased, 1);
        EXPECT_EQ(CoverageAt(false, c.right, 10), c.aliased);
    }
}

}  // namespace
}  // namespace movie

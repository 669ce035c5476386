// The rasterizer on its own: which pixels a polygon covers and how much.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "movie/render/raster.h"

namespace movie {
namespace {

// Coverage of every pixel of a width x height target after one sweep.
std::vector<int> Sweep(Rasterizer& r, FillRule rule) {
    std::vector<int> cov(static_cast<size_t>(r.Width()) * r.Height(), 0);
    int lastY = -1, lastEnd = -1;
    r.Sweep(
        rule, 1,
        [&](int y, uint32_t style, int x, int length, const uint8_t* c, bool) {
            // Rows arrive top to bottom and runs left to right without overlapping.
            EXPECT_TRUE(y > lastY || (y == lastY && x >= lastEnd));
            EXPECT_EQ(style, 0u);
            EXPECT_GT(length, 0);
            lastY = y;
            lastEnd = x + length;
            for (int i = 0; i < length; ++i) {
                cov[static_cast<size_t>(y) * r.Width() + x + i] = c[i];
            }
        },
        [](int, int, int) {});
    return cov;
}

void AddRect(Rasterizer& r, double x0, double y0, double x1, double y1) {
    r.AddPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

TEST(RasterCoverage, AliasedSquareCoversExactlyItsPixels) {
    Rasterizer r;
    r.Reset(32, 32, false);
    AddRect(r, 10, 10, 20, 20);
    const auto cov = Sweep(r, FillRule::EvenOdd);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
            EXPECT_EQ(cov[y * 32 + x], in ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(RasterCoverage, AliasedEdgesFollowPixelCentres) {
    // Edges just short of and exactly on a centre (x + 0.5): the centre on the left edge is in,
    // the one on the right edge is out, so abutting shapes never share a pixel.
    struct Case {
        double x0, x1;
        int first, end;
    };
    // Points lie on a grid of 1/256 pixel: edges a hair beside a centre meet it.
    for (const Case& c : {Case{2.49, 5.5, 2, 5}, Case{2.5, 5.51, 2, 6}, Case{2.51, 2.9, 0, 0},
                          Case{0.2, 7.7, 0, 8}, Case{2.5001, 5.5001, 2, 5}}) {
        Rasterizer r;
        r.Reset(10, 1, false);
        AddRect(r, c.x0, 0, c.x1, 1);
        const auto cov = Sweep(r, FillRule::NonZero);
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(cov[x], x >= c.first && x < c.end ? 255 : 0) << c.x0 << " x=" << x;
        }
    }
}

TEST(RasterCoverage, AliasedSlantedEdgeMeetsCentresOnTheGrid) {
    // The left edge runs through every row's centre of pixel y, but for the rounding a
    // transform leaves behind: each of those pixels is in, as a centre on a left edge is.
    const double hair = 3e-9;
    Rasterizer r;
    r.Reset(12, 10, false);
    r.AddPolygon({{hair, 0}, {12, 0}, {12, 10}, {10 + hair, 10}});
    const auto cov = Sweep(r, FillRule::NonZero);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(cov[y * 12 + y], 255) << y;
        if (y > 0) {
            EXPECT_EQ(cov[y * 12 + y - 1], 0) << y;
        }
    }
}

TEST(RasterCoverage, AntiAliasedCoverageIsProportional) {
    Rasterizer r;
    r.Reset(8, 8, true);
    AddRect(r, 2, 2.5, 5.5, 6);  // top row half covered, right column half covered
    const auto cov = Sweep(r, FillRule::NonZero);
    EXPECT_EQ(cov[3 * 8 + 3], 255);
    EXPECT_NEAR(cov[3 * 8 + 5], 128, 4);  // half a pixel wide
    EXPECT_NEAR(cov[2 * 8 + 3], 128, 4);  // half a pixel tall
    EXPECT_NEAR(cov[2 * 8 + 5], 64, 4);   // a quarter
    EXPECT_EQ(cov[1 * 8 + 3], 0);
    EXPECT_EQ(cov[3 * 8 + 6], 0);
    EXPECT_EQ(cov[6 * 8 + 3], 0);

    // A triangle over a whole row sums to its area.
    r.Reset(16, 1, true);
    r.AddPolygon({{0, 0}, {16, 0}, {0, 1}});
    int total = 0;
    for (int c : Sweep(r, FillRule::NonZero)) total += c;
    EXPECT_NEAR(total / 255.0, 8.0, 0.15);
}

TEST(RasterCoverage, StarFillsItsCentreOnlyUnderNonZero) {
    // A five-pointed star drawn in one stroke overlaps itself around the centre.
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({50 + 40 * std::cos(angle), 50 + 40 * std::sin(angle)});
    }
    for (bool aa : {false, true}) {
        Rasterizer r;
        r.Reset(100, 100, aa);
        r.AddPolygon(star);
        const auto evenOdd = Sweep(r, FillRule::EvenOdd);
        r.Reset(100, 100, aa);
        r.AddPolygon(star);
        const auto nonZero = Sweep(r, FillRule::NonZero);
        EXPECT_EQ(evenOdd[50 * 100 + 50], 0);
        EXPECT_EQ(nonZero[50 * 100 + 50], 255);
        // A point on the way out to the top tip is inside under both rules.
        EXPECT_EQ(evenOdd[20 * 100 + 50], 255);
        EXPECT_EQ(nonZero[20 * 100 + 50], 255);
    }
}

TEST(RasterCoverage, ClipsToTheTargetAndSurvivesHostileCoordinates) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Rasterizer r;
    r.Reset(20, 10, true);
    // Reaches far beyond every side; must cover the whole target.
    AddRect(r, -1e15, -1e300, 1e18, 1e300);
    // Non-finite points are dropped rather than poisoning the sweep.
    r.AddLine({nan, 0}, {5, 5});
    r.AddLine({0, -inf}, {3, inf});
    const auto cov = Sweep(r, FillRule::NonZero);
    for (int c : cov) EXPECT_EQ(c, 255);

    // A polygon wholly outside gives nothing.
    r.Reset(20, 10, false);
    AddRect(r, -50, -50, -10, 50);
    AddRect(r, 25, 0, 30, 10);
    for (int c : Sweep(r, FillRule::NonZero)) EXPECT_EQ(c, 0);
}

TEST(RasterCoverage, BuffersAreReusedAcrossSizes) {
    Rasterizer r;
    r.Reset(200, 4, true);
    AddRect(r, 150, 0, 200, 4);
    Sweep(r, FillRule::NonZero);
    // A smaller target afterwards must not see leftovers of the larger one.
    r.Reset(10, 4, true);
    AddRect(r, 0, 0, 5, 4);
    const auto cov = Sweep(r, FillRule::NonZero);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(cov[y * 10 + x], x < 5 ? 255 : 0);
    }
}

TEST(RasterCoverage, RegionsSharingAnEdgeSplitItsPixelsWithoutGap) {
    // Two styles meeting at x = 5.25: their coverages add up to a full pixel there, and where
    // both claim the same area the higher style alone keeps it.
    Rasterizer r;
    r.Reset(10, 2, true);
    AddRect(r, 0, 0, 5.25, 2);
    r.AddPolygon({{5.25, 0}, {10, 0}, {10, 2}, {5.25, 2}}, 1);
    r.AddPolygon({{0, 1}, {10, 1}, {10, 2}, {0, 2}}, 2);  // row 1 entirely style 2
    std::vector<int> cov[3];
    for (auto& c : cov) c.assign(20, 0);
    std::vector<int> rowsDone;
    r.Sweep(
        FillRule::NonZero, 3,
        [&](int y, uint32_t style, int x, int length, const uint8_t* c, bool) {
            ASSERT_LT(style, 3u);
            for (int i = 0; i < length; ++i) cov[style][y * 10 + x + i] = c[i];
        },
        [&](int y, int first, int end) {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(end, 10);
            rowsDone.push_back(y);
        });
    EXPECT_EQ(rowsDone, (std::vector<int>{0, 1}));
    EXPECT_NEAR(cov[0][5], 0.25 * 255, 1);
    EXPECT_NEAR(cov[1][5], 0.75 * 255, 1);
    EXPECT_EQ(cov[0][5] + cov[1][5], 255);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(cov[2][10 + x], 255);
        EXPECT_EQ(cov[0][10 + x] + cov[1][10 + x], 0);
    }
}

// Coverage per style of a width x height target, style after style.
std::vector<int> SweepStyles(Rasterizer& r, FillRule rule, uint32_t styles) {
    const size_t area = static_cast<size_t>(r.Width()) * r.Height();
    std::vector<int> cov(area * styles, 0);
    r.Sweep(
        rule, styles,
        [&](int y, uint32_t style, int x, int length, const uint8_t* c, bool) {
            for (int i = 0; i < length; ++i) {
                cov[style * area + static_cast<size_t>(y) * r.Width() + x + i] = c[i];
            }
        },
        [](int, int, int) {});
    return cov;
}

TEST(RasterCoverage, SharedLineBoundsBothRegionsAsTwoLinesWould) {
    // Two triangles split a rectangle along its slanted diagonal, style 0 below it and style 1
    // above. The diagonal goes in once for both; with style 1 left out of the sweep the line
    // must still bound style 0.
    const Point a{1.3, 1.1}, b{9.6, 7.4}, below{1.3, 7.4}, above{9.6, 1.1};
    const auto outline = [&](Rasterizer& r) {
        r.AddLine(b, below, 0);
        r.AddLine(below, a, 0);
        r.AddLine(a, above, 1);
        r.AddLine(above, b, 1);
    };
    for (const bool antiAliased : {true, false}) {
        for (const FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
            for (const uint32_t styles : {2u, 1u}) {
                SCOPED_TRACE(testing::Message()
                             << antiAliased << " " << static_cast<int>(rule) << " " << styles);
                Rasterizer separate, shared;
                separate.Reset(12, 9, antiAliased);
                shared.Reset(12, 9, antiAliased);
                outline(separate);
                separate.AddLine(a, b, 0);
                separate.AddLine(b, a, 1);
                outline(shared);
                // Drawn from style 1's side, so that leaving style 1 out flips the line over.
                shared.AddSharedLine(b, a, 1, 0);
                const auto expected = SweepStyles(separate, rule, styles);
                EXPECT_EQ(SweepStyles(shared, rule, styles), expected);
                int covered = 0;
                for (int c : expected) covered += c != 0;
                EXPECT_GT(covered, 20);
            }
        }
    }
}

}  // namespace
}  // namespace movie

// The rasterizer against a count made by hand: every sample position of every pixel tested
// against the edges one by one, on overlapping random polygons of several styles.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "movie/render/raster.h"

namespace movie {
namespace {

// Builds random overlapping polygons as styled lines, feeds the same lines to a brute-force sample
// counter and to the rasterizer, and compares the two coverage arrays. Both arrays are laid out as
// style, then row, then column, so one index names the same pixel of the same style in each. The
// rasterizer is reset first, given its lines next and swept last, its runs arriving through a
// callback that fills the array. Each set of polygons goes through both fill rules, with and
// without anti-aliasing.
struct Line {
    Point from, to;
    uint32_t style;
};

struct Sampling {
    bool antiAliased;
    FillRule rule;
};

// Coverage of each style at each pixel, counted sample by sample: a sample belongs to the
// highest style it is inside of, and it lies past every crossing at or left of it.
std::vector<int> CountByHand(const std::vector<Line>& lines, const Sampling& setup, int width,
                             int height, uint32_t styles) {
    const size_t area = static_cast<size_t>(width) * height;
    std::vector<int> count(area * styles, 0);
    const int lines_a_row = setup.antiAliased ? 4 : 1;
    const int across = setup.antiAliased ? 4 : 1;
    std::vector<int> winding(styles);
    for (int y = 0; y < height; ++y) {
        for (int s = 0; s < lines_a_row; ++s) {
            // Anti-aliased rows are sampled at y + 0.125, 0.375, 0.625 and 0.875, others at the
            // pixel's centre.
            const double sampleY = setup.antiAliased ? y + (s + 0.5) / 4 : y + 0.5;
            // Left unsorted: each sample adds up every crossing at or left of it, so order does
            // not matter.
            std::vector<std::pair<double, const Line*>> crossings;
            for (const Line& l : lines) {
                Point top = l.from, bottom = l.to;
                if (top.y == bottom.y) continue;
                // Only the copies are swapped; the line keeps its direction, which later gives the
                // winding its sign.
                if (top.y > bottom.y) std::swap(top, bottom);
                // Half-open, so a sample line through a corner shared by two descending edges
                // counts one crossing, not two.
                if (!(top.y <= sampleY && sampleY < bottom.y)) continue;
                const double dxdy = (bottom.x - top.x) / (bottom.y - top.y);
                crossings.push_back({top.x + (sampleY - top.y) * dxdy, &l});
            }
            for (int x = 0; x < width; ++x) {
                for (int k = 0; k < across; ++k) {
                    const double sampleX = x + (k + 0.5) / across;
                    std::fill(winding.begin(), winding.end(), 0);
                    for (const auto& [cx, l] : crossings) {
                        if (cx <= sampleX) winding[l->style] += l->from.y < l->to.y ? 1 : -1;
                    }
                    // The test precedes the decrement, so the unsigned index runs from styles - 1
                    // down to 0 without wrapping.
                    for (uint32_t style = styles; style-- > 0;) {
                        const int w = winding[style];
                        if (setup.rule == FillRule::NonZero ? w != 0 : (w & 1) != 0) {
                            count[style * area + static_cast<size_t>(y) * width + x] +=
                                64 / (lines_a_row * across);
                            break;
                        }
                    }
                }
            }
        }
    }
    // A pixel's samples weigh 64 together. Eight of sixteen give 32, and (32 * 255 + 32) >> 6 =
    // 128; all of them give 255.
    for (int& c : count) c = std::min(255, (c * 255 + 32) >> 6);
    return count;
}

TEST(RasterSampling, EveryPixelOfOverlappingRegionsMatchesACountByHand) {
    constexpr int width = 40, height = 24;
    constexpr uint32_t styles = 3;
    const size_t area = static_cast<size_t>(width) * height;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> xs(0.3, width - 0.3), ys(0.3, height - 0.3);
    // Both ends are included. Five polygons share three styles, so some style always holds several
    // polygons whose windings add up.
    std::uniform_int_distribution<int> corners(3, 8), style(0, styles - 1);
    for (int round = 0; round < 6; ++round) {
        std::vector<Line> lines;
        for (int polygon = 0; polygon < 5; ++polygon) {
            std::vector<Point> p(corners(rng));
            for (Point& point : p) point = {xs(rng), ys(rng)};
            // A wide rectangle too, so that rows hold long runs of full coverage and, along its
            // top and bottom, long runs of one partial coverage.
            if (polygon == 0) p = {{1.2, 2.2}, {38.7, 2.2}, {38.7, 20.6}, {1.2, 20.6}};
            const uint32_t s = style(rng);
            for (size_t i = 0; i < p.size(); ++i) {
                // The modulo joins the last corner to the first; an open outline would leave the
                // winding nonzero to its right.
                lines.push_back({p[i], p[(i + 1) % p.size()], s});
            }
        }
        for (const Sampling setup :
             {Sampling{true, FillRule::NonZero}, Sampling{true, FillRule::EvenOdd},
              Sampling{false, FillRule::NonZero}, Sampling{false, FillRule::EvenOdd}}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " aa " << setup.antiAliased
                                            << " rule " << static_cast<int>(setup.rule));
            const auto expected = CountByHand(lines, setup, width, height, styles);
            Rasterizer r;
            r.Reset(width, height, setup.antiAliased);
            for (const Line& l : lines) r.AddLine(l.from, l.to, l.style);
            std::vector<int> got(area * styles, 0);
            int wholeRuns = 0;
            r.Sweep(
                setup.rule, styles,
                [&](int y, uint32_t s, int x, int length, const uint8_t* c, bool whole) {
                    // A failed ASSERT leaves only this callback, before a bad index reaches the
                    // array; the sweep itself goes on.
                    ASSERT_LT(s, styles);
                    ASSERT_GE(x, 0);
                    ASSERT_LE(x + length, width);
                    wholeRuns += whole;
                    for (int i = 0; i < length; ++i) {
                        const size_t at = s * area + static_cast<size_t>(y) * width + x + i;
                        // Zero can stand for "not yet given" because delivered coverage must be
                        // above zero, as checked below.
                        EXPECT_EQ(got[at], 0) << "pixel given twice";
                        got[at] = c[i];
                        EXPECT_GT(c[i], 0);
                        if (whole) {
                            EXPECT_EQ(expected[at], 255) << "whole run over a part";
                        }
                    }
                },
                [](int, int, int) {});
            // Also catches pixels the sweep never delivered: they stay 0 where the count expects
            // more.
            size_t wrong = 0;
            for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != expected[i];
            EXPECT_EQ(wrong, 0u);
            // Without a whole run, the check on whole runs above would pass untested.
            EXPECT_GT(wholeRuns, 0);
        }
    }
}

}  // namespace
}  // namespace movie

// The rasterizer's row-at-a-time sweep against its sweep by style: the same coverage for every
// style and pixel, each pixel met once, each style told of once before its first pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "movie/render/raster.h"

namespace movie {
namespace {

struct Coverage {
    int width = 0, height = 0;
    uint32_t styles = 0;
    std::vector<int> perStyle;  // style after style, a width x height plane each
    int& At(uint32_t style, int x, int y) {
        return perStyle[(static_cast<size_t>(style) * height + y) * width + x];
    }
};

Coverage Empty(const Rasterizer& r, uint32_t styles) {
    Coverage c;
    c.width = r.Width();
    c.height = r.Height();
    c.styles = styles;
    c.perStyle.assign(static_cast<size_t>(c.width) * c.height * styles, 0);
    return c;
}

Coverage ByStyle(Rasterizer& r, FillRule rule, uint32_t styles) {
    Coverage c = Empty(r, styles);
    r.Sweep(
        rule, styles,
        [&](int y, uint32_t style, int x, int length, const uint8_t* coverage, bool) {
            for (int i = 0; i < length; ++i) c.At(style, x + i, y) = coverage[i];
        },
        [](int, int, int) {});
    return c;
}

Coverage ByPixel(Rasterizer& r, FillRule rule, uint32_t styles) {
    Coverage c = Empty(r, styles);
    std::vector<int> met(static_cast<size_t>(c.width) * c.height, 0);
    int lastY = -1, lastEnd = 0;
    // Styles the sweep told of before laying their pixels.
    std::vector<int> told(styles, 0);
    const auto visit = [&](int y, int x, int length) {
        // Rows top to bottom, pixels left to right, none twice.
        EXPECT_TRUE(y > lastY || (y == lastY && x >= lastEnd)) << x << "," << y;
        EXPECT_GT(length, 0);
        lastY = y;
        lastEnd = x + length;
        for (int i = 0; i < length; ++i) ++met[static_cast<size_t>(y) * c.width + x + i];
    };
    r.SweepPixels(
        rule, styles,
        [&](int y, uint32_t style, int x, int length) {
            visit(y, x, length);
            EXPECT_EQ(told[style], 1) << style;
            for (int i = 0; i < length; ++i) c.At(style, x + i, y) = 255;
        },
        [&](int y, int x, int length, const uint32_t* shared, const uint8_t* coverage, int count) {
            visit(y, x, length);
            int total = 0;
            for (int k = 0; k < count; ++k) {
                EXPECT_GT(coverage[k], 0);
                EXPECT_EQ(told[shared[k]], 1) << shared[k];
                for (int i = 0; i < length; ++i) {
                    // Each style once.
                    EXPECT_EQ(c.At(shared[k], x + i, y), 0);
                    c.At(shared[k], x + i, y) = coverage[k];
                }
                total += coverage[k];
            }
            // Shares never add up past a whole pixel by more than their rounding.
            EXPECT_LE(total, 255 + count);
        },
        [&](uint32_t style) {
            ASSERT_LT(style, styles);
            ++told[style];
        });
    for (int m : met) EXPECT_LE(m, 1);
    return c;
}

// Polygons of a few styles over a small target, with corners off it and shared borders.
void AddRandomScene(Rasterizer& r, std::mt19937& random, uint32_t styles) {
    std::uniform_real_distribution<double> x(-3, r.Width() + 3), y(-3, r.Height() + 3);
    for (int polygon = 0; polygon < 6; ++polygon) {
        Polyline points;
        const int corners = 3 + static_cast<int>(random() % 6);
        for (int k = 0; k < corners; ++k) points.push_back({x(random), y(random)});
        r.AddPolygon(points, static_cast<uint32_t>(random() % styles));
    }
    // A border shared by two styles, walked once, as a shape's edges between two fills are.
    const Point a{x(random), y(random)}, b{x(random), y(random)}, c{x(random), y(random)};
    r.AddSharedLine(a, b, 0, 1);
    r.AddLine(b, c, 0);
    r.AddLine(c, a, 0);
    r.AddLine(b, c, 1);
    r.AddLine(c, a, 1);
}

TEST(RasterPixels, RowSweepGivesEachStyleTheCoverageOfTheSweepByStyle) {
    std::mt19937 random(91);
    for (int scene = 0; scene < 60; ++scene) {
        const bool antiAliased = scene % 3 != 0;
        const FillRule rule = scene % 2 ? FillRule::NonZero : FillRule::EvenOdd;
        const uint32_t styles = 2 + static_cast<uint32_t>(scene % 4);
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        Rasterizer byStyle, byPixel;
        for (Rasterizer* r : {&byStyle, &byPixel}) {
            r->Reset(23, 17, antiAliased);
            if (scene % 5 == 4) r->SetClip(3, 2, 19, 15);
        }
        std::mt19937 same = random;
        AddRandomScene(byStyle, random, styles);
        AddRandomScene(byPixel, same, styles);
        const Coverage expected = ByStyle(byStyle, rule, styles);
        EXPECT_EQ(ByPixel(byPixel, rule, styles).perStyle, expected.perStyle);
        int covered = 0;
        for (int v : expected.perStyle) covered += v != 0;
        EXPECT_GT(covered, 0);
    }
}

// Rows and pixels the caller says are hidden are passed over, and nothing else changes: the
// rows after a stretch passed over catch up with every segment that began, ended or crossed
// another in it.
TEST(RasterPixels, RowsAndPixelsPassedOverLeaveTheRestAsTheyWere) {
    struct Hidden {
        int scene;
        bool Row(int y) const { return (y >= 3 && y < 7) || y == 10 || (y + scene) % 5 == 0; }
        bool Pixel(int y, int x) const { return (x * 3 + y + scene) % 4 == 0; }
    };
    std::mt19937 random(17);
    for (int scene = 0; scene < 60; ++scene) {
        const bool antiAliased = scene % 3 != 0;
        const FillRule rule = scene % 2 ? FillRule::NonZero : FillRule::EvenOdd;
        const uint32_t styles = 2 + static_cast<uint32_t>(scene % 4);
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        Rasterizer all, some;
        for (Rasterizer* r : {&all, &some}) {
            r->Reset(23, 17, antiAliased);
            if (scene % 5 == 4) r->SetClip(3, 2, 19, 15);
        }
        std::mt19937 same = random;
        for (int k = 0; k < 3; ++k) {
            AddRandomScene(all, random, styles);
            AddRandomScene(some, same, styles);
        }
        const Coverage expected = ByStyle(all, rule, styles);
        const Hidden hidden{scene};
        Coverage got = Empty(some, styles);
        some.SweepPixels(
            rule, styles,
            [&](int y, uint32_t style, int x, int length) {
                for (int i = 0; i < length; ++i) got.At(style, x + i, y) = 255;
            },
            [&](int y, int x, int length, const uint32_t* shared, const uint8_t* coverage,
                int count) {
                for (int k = 0; k < count; ++k) {
                    for (int i = 0; i < length; ++i) got.At(shared[k], x + i, y) = coverage[k];
                }
            },
            [](uint32_t) {}, hidden);
        int compared = 0;
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 23; ++x) {
                for (uint32_t style = 0; style < styles; ++style) {
                    const int want = expected.perStyle[(style * 17 + y) * 23 + x];
                    const int have = got.At(style, x, y);
                    if (hidden.Row(y)) {
                        EXPECT_EQ(have, 0) << x << "," << y;
                    } else if (!hidden.Pixel(y, x) || have != 0) {
                        // A hidden pixel is either passed over or laid as it would be.
                        EXPECT_EQ(have, want) << "style " << style << " at " << x << "," << y;
                        compared += want != 0;
                    }
                }
            }
        }
        EXPECT_GT(compared, 0);
    }
}

TEST(RasterPixels, PixelsOneStyleFillsComeWholeAndTheirEdgesShared) {
    // A square from (2.5, 1.25) to (12, 9): whole pixels inside, shared along its left and top
    // edges only, where it covers half and three quarters of them.
    Rasterizer r;
    r.Reset(16, 12, true);
    r.AddPolygon({{2.5, 1.25}, {12, 1.25}, {12, 9}, {2.5, 9}});
    int wholePixels = 0;
    std::vector<std::pair<int, int>> sharedAt;
    r.SweepPixels(
        FillRule::NonZero, 1,
        [&](int y, uint32_t, int x, int length) {
            EXPECT_GE(x, 3);
            EXPECT_LE(x + length, 12);
            EXPECT_GE(y, 2);
            wholePixels += length;
        },
        [&](int y, int x, int length, const uint32_t*, const uint8_t* coverage, int count) {
            ASSERT_EQ(count, 1);
            for (int i = 0; i < length; ++i) {
                const int expected = x + i == 2 && y == 1 ? 96 : x + i == 2 ? 128 : 191;
                EXPECT_EQ(coverage[0], expected) << x + i << "," << y;
                sharedAt.push_back({x + i, y});
            }
        });
    EXPECT_EQ(wholePixels, 9 * 7);
    // The top row's ten and the left column's seven below it.
    EXPECT_EQ(sharedAt.size(), 10u + 7u);
}

// A clip's top cuts no segment short: below it, every row comes out as it does without the
// clip, so a picture drawn in bands is the picture drawn whole. Each edge here crosses a sample
// line exactly on a sample's edge, where its start moved down to the clip (one rounding more)
// would put the crossing a hair to the right and take the sample from the region.
TEST(RasterPixels, AClipsTopLeavesTheRowsBelowAsTheyWere) {
    struct Case {
        Point from, to;
        int top;
    };
    const Case cases[] = {
        {{0.1875, 6.875}, {17.296875, 14.0625}, 8},  // at (13.875, 12.625)
        {{19.125, 5.375}, {-1.578125, 12.828125}, 8},  // at (6.625, 9.875) and (0.375, 12.125)
    };
    for (const bool antiAliased : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "edge from " << c.from.x << "," << c.from.y
                                            << (antiAliased ? "" : " aliased"));
            // The edge closed by a vertical one left of the target: nothing else is cut.
            const Polyline region{c.from, c.to, {-5, c.to.y}, {-5, c.from.y}};
            Rasterizer whole, below;
            whole.Reset(23, 17, antiAliased);
            below.Reset(23, 17, antiAliased);
            below.SetClip(0, c.top, 23, 17);
            whole.AddPolygon(region);
            below.AddPolygon(region);
            Coverage expected = ByStyle(whole, FillRule::NonZero, 1);
            for (int row = 0; row < c.top; ++row) {
                for (int column = 0; column < 23; ++column) expected.At(0, column, row) = 0;
            }
            EXPECT_EQ(ByStyle(below, FillRule::NonZero, 1).perStyle, expected.perStyle);
        }
    }
}

// Detailed art starts a hundred segments or more on one sample line, and they join the sweep
// sorted by where they cross it. Columns of distinct styles a pixel wide, all from the same row
// and added in shuffled order, each keep their own pixels: on a narrow and a wide target (sample
// positions of fewer and more bits), with some columns beyond the right edge.
TEST(RasterPixels, ManySegmentsStartingOnOneLineTakeTheirOwnPlaces) {
    constexpr uint32_t kColumns = 70;
    for (const int width : {150, 5000}) {
        for (const bool antiAliased : {true, false}) {
            SCOPED_TRACE(testing::Message() << width << (antiAliased ? "" : " aliased"));
            const int spacing = width / 60;  // the last ten lie past the right edge
            std::vector<uint32_t> order(kColumns);
            for (uint32_t k = 0; k < kColumns; ++k) order[k] = k;
            std::shuffle(order.begin(), order.end(), std::mt19937(7));
            Rasterizer r;
            r.Reset(width, 12, antiAliased);
            for (const uint32_t k : order) {
                const double x = k * spacing + 1.0;
                r.AddPolygon({{x, 2}, {x + 1, 2}, {x + 1, 9}, {x, 9}}, k);
            }
            std::vector<int> pixels(kColumns, 0);
            r.SweepPixels(
                FillRule::NonZero, kColumns,
                [&](int y, uint32_t style, int x, int length) {
                    ASSERT_LT(style, kColumns);
                    EXPECT_EQ(x, static_cast<int>(style) * spacing + 1) << "style " << style;
                    EXPECT_EQ(length, 1);
                    EXPECT_GE(y, 2);
                    EXPECT_LT(y, 9);
                    ++pixels[style];
                },
                [&](int y, int x, int, const uint32_t*, const uint8_t*, int) {
                    ADD_FAILURE() << "shared pixel at " << x << "," << y;
                });
            for (uint32_t k = 0; k < kColumns; ++k) {
                EXPECT_EQ(pixels[k], static_cast<int>(k) * spacing + 1 < width ? 7 : 0) << k;
            }
        }
    }
}

}  // namespace
}  // namespace movie

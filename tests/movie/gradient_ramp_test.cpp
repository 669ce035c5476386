// How gradient stops become ramp entries and how a position on the gradient axis picks and
// blends them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "movie/paint/gradient.h"
#include "movie/paint/paint.h"

namespace movie {
namespace {

struct Built {
    std::array<PremultipliedColor, 256> ramp;
    std::array<bool, 256> jumps;
};

Built Build(std::vector<GradientStop> stops, const ColorTransform& transform = {}) {
    Gradient gradient;
    gradient.stops = std::move(stops);
    Built built;
    EXPECT_TRUE(BuildRamp(gradient, transform, built.ramp, built.jumps));
    return built;
}

TEST(GradientRamp, EntriesBetweenStopsDropTheirFraction) {
    // 0..42 from red to yellow: entry 1 is 255 / 42 = 6.07 green, entry 7 is 42.5.
    const Built b = Build({{0, {255, 0, 0, 255}}, {42, {255, 255, 0, 255}}});
    struct Case {
        int entry;
        uint8_t green;
    };
    for (const Case c : {Case{0, 0}, {1, 6}, {7, 42}, {41, 248}, {42, 255}, {255, 255}}) {
        EXPECT_EQ(b.ramp[c.entry].g, c.green) << "entry " << c.entry;
        EXPECT_EQ(b.ramp[c.entry].r, 255) << "entry " << c.entry;
    }
}

TEST(GradientRamp, OutsideTheStopsTheNearestStopHolds) {
    const Built b = Build({{100, {0, 0, 255, 255}}, {200, {0, 255, 0, 255}}});
    EXPECT_EQ(b.ramp[0].b, 255);
    EXPECT_EQ(b.ramp[99].b, 255);
    EXPECT_EQ(b.ramp[201].g, 255);
    EXPECT_EQ(b.ramp[255].g, 255);
    for (bool jump : b.jumps) EXPECT_FALSE(jump);
}

TEST(GradientRamp, StopsSharingARatioTakeOneEntryEachButTheLast) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const Built b = Build({{10, red}, {10, green}, {10, blue}, {110, white}, {255, black}});
    EXPECT_EQ(b.ramp[9].r, 255);  // before the first stop
    EXPECT_EQ(b.ramp[10].r, 255);
    EXPECT_EQ(b.ramp[11].g, 255);
    // The blend towards white starts from blue at ratio 10, not from the entry after green.
    EXPECT_EQ(b.ramp[12].r, 255 * 2 / 100);
    EXPECT_EQ(b.ramp[12].b, 255);
    EXPECT_EQ(b.ramp[110].r, 255);
    EXPECT_TRUE(b.jumps[10]);
    EXPECT_TRUE(b.jumps[11]);
    EXPECT_FALSE(b.jumps[12]);
    EXPECT_FALSE(b.jumps[9]);
}

TEST(GradientRamp, SharedRatioAtTheEndKeepsItsStopsInTheLastEntries) {
    const Built b = Build({{0, {0, 0, 0, 255}}, {255, {255, 0, 0, 255}}, {255, {0, 255, 0, 255}}});
    EXPECT_EQ(b.ramp[255].r, 255);  // the first of the pair; the second has no entry left
    EXPECT_EQ(b.ramp[254].r, 254);
}

TEST(GradientRamp, TheTransformActsOnTheStopsBeforeTheyAreBlended) {
    // Red to blue with 128 taken off both: the stops become (127, 0, 0) and (0, 0, 127), and
    // the middle of the ramp is half of each, not the middle colour (127, 0, 127) taken down
    // to black.
    ColorTransform darker;
    darker.add[0] = darker.add[2] = -128;
    const Built b = Build({{0, {255, 0, 0, 255}}, {254, {0, 0, 255, 255}}}, darker);
    EXPECT_EQ(b.ramp[127].r, 63);
    EXPECT_EQ(b.ramp[127].b, 63);
    EXPECT_EQ(b.ramp[0].r, 127);
    EXPECT_EQ(b.ramp[254].b, 127);
}

TEST(GradientRamp, TransformAndPremultiplyApplyToEveryEntry) {
    ColorTransform halfAlpha;
    halfAlpha.mul[3] = 0.5;
    const Built b =
        Build({{0, {200, 100, 0, 255}}, {0, {0, 0, 0, 255}}, {255, {0, 0, 0, 255}}}, halfAlpha);
    EXPECT_EQ(b.ramp[0].a, 127);  // 255 * 128 / 256 = 127.5, its fraction dropped
    EXPECT_EQ(b.ramp[0].r, 100);  // 200 * 127 / 255, rounded
    EXPECT_EQ(b.ramp[0].g, 50);
    EXPECT_EQ(b.ramp[255].a, 127);
}

TEST(GradientRamp, NoStopsNoRamp) {
    std::array<PremultipliedColor, 256> ramp;
    std::array<bool, 256> jumps;
    EXPECT_FALSE(BuildRamp(Gradient{}, ColorTransform{}, ramp, jumps));
}

TEST(GradientRamp, PositionsLandBetweenEntryMiddles) {
    struct Case {
        double t;
        SpreadMode spread;
        int first, second;
        uint32_t weight;
    };
    const Case cases[] = {
        // Entry k sits at (k + 0.5) / 256.
        {0.5 / 256, SpreadMode::Pad, 0, 1, 0},
        {1.0 / 256, SpreadMode::Pad, 0, 1, 128},
        {100.75 / 256, SpreadMode::Pad, 100, 101, 64},
        // Pad: before the first middle and after the last one the end entries hold.
        {0, SpreadMode::Pad, 0, 1, 0},
        {-3, SpreadMode::Pad, 0, 1, 0},
        {1, SpreadMode::Pad, 255, 255, 0},
        {7, SpreadMode::Pad, 255, 255, 0},
        // Repeat: no blending from the last entry back into the first.
        {1 + 0.5 / 256, SpreadMode::Repeat, 0, 1, 0},
        {-1 + 100.75 / 256, SpreadMode::Repeat, 100, 101, 64},
        {1 - 0.25 / 256, SpreadMode::Repeat, 255, 255, 0},
        {2 + 0.25 / 256, SpreadMode::Repeat, 255, 255, 0},
        // Reflect: the way back mirrors the way out about t = 1.
        {2 - 100.75 / 256, SpreadMode::Reflect, 100, 101, 64},
        {1.25 / 256 - 2, SpreadMode::Reflect, 0, 1, 192},
        {1, SpreadMode::Reflect, 255, 255, 0},
        {2, SpreadMode::Reflect, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const RampSpot spot = LocateOnRamp(c.t, c.spread);
        EXPECT_EQ(spot.first, c.first) << "t " << c.t << " spread " << int(c.spread);
        EXPECT_EQ(spot.second, c.second) << "t " << c.t << " spread " << int(c.spread);
        if (c.first != c.second) {
            EXPECT_EQ(spot.weight, c.weight) << "t " << c.t;
        }
    }
}

TEST(GradientRamp, AntiAliasedReadingSitsHalfAnEntryBack) {
    const RampSpot centre = LocateOnRamp(100.75 / 256, SpreadMode::Pad, false);
    const RampSpot smooth = LocateOnRamp(100.75 / 256, SpreadMode::Pad, true);
    EXPECT_EQ(centre.first, 100);
    EXPECT_EQ(centre.weight, 64u);
    EXPECT_EQ(smooth.first, 99);
    EXPECT_EQ(smooth.weight, 192u);
}

TEST(GradientRamp, WildPositionsStayInTheRamp) {
    const double nan = std::nan("");
    for (double t : {nan, 1e300, -1e300, HUGE_VAL, -HUGE_VAL}) {
        for (SpreadMode spread : {SpreadMode::Pad, SpreadMode::Repeat, SpreadMode::Reflect}) {
            const RampSpot spot = LocateOnRamp(t, spread);
            EXPECT_GE(spot.first, 0);
            EXPECT_LE(spot.second, 255);
            EXPECT_LE(spot.weight, 255u);
        }
    }
}

TEST(GradientRamp, FocalPointIsHeldInsideTheCircle) {
    FillStyle style;
    style.kind = FillKind::FocalRadialGradient;
    style.gradient.stops = {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}};
    struct Case {
        double focal, held;
    };
    for (const Case c : {Case{0.5, 0.5}, {0.98, 0.98}, {0.996, 0.98}, {-1.0, -0.98}}) {
        style.gradient.focalPoint = c.focal;
        Paint paint;
        ASSERT_TRUE(MakePaint(style, Matrix{}, ColorTransform{}, paint));
        EXPECT_EQ(paint.kind, Paint::Kind::FocalGradient);
        EXPECT_DOUBLE_EQ(paint.focal, c.held) << "focal " << c.focal;
    }
}

}  // namespace
}  // namespace movie

// Shapes through RenderFrame: the format's edge rules, paints and strokes, checked on pixels.

#include <gtest/gtest.h>

#include <cmath>

#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

void ExpectColor(const Image& image, int x, int y, Rgba want, int tolerance = 0) {
    const Rgba got = At(image, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
    EXPECT_EQ(got.a, 255) << "at " << x << "," << y;
}

TEST(RenderShape, LowQualitySquareCoversExactlyItsPixels) {
    Scene scene(40, 30);
    scene.Place(1, scene.Add(Box(10, 10, 20, 20, kRed)));
    const Image image = scene.Render(40, 30, Quality::Low);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
            ExpectColor(image, x, y, in ? kRed : kWhite);
        }
    }
}

TEST(RenderShape, HighQualityEdgeCoverageIsProportional) {
    Scene scene(20, 20);
    scene.Place(1, scene.Add(Box(5, 5, 10.5, 15, kBlack)));
    const Image image = scene.Render(20, 20, Quality::High);
    ExpectColor(image, 7, 10, kBlack);
    ExpectColor(image, 10, 10, {128, 128, 128, 255}, 4);  // half covered
    ExpectColor(image, 11, 10, kWhite);
}

// Two squares in one shape meeting at x = 10.5, the shared edge carrying both fills: left of it
// fill 1, right of it fill 2, drawn in the direction that keeps both regions clockwise.
Shape TwoSquares() {
    Shape s;
    s.fills = {Solid(kRed), Solid(kBlue)};
    s.groups.push_back({2, 0});
    auto edge = [&](double x0, double y0, double x1, double y1, uint32_t f0, uint32_t f1) {
        Edge e;
        e.x0 = Tw(x0), e.y0 = Tw(y0), e.x1 = Tw(x1), e.y1 = Tw(y1);
        e.fill0 = f0, e.fill1 = f1;
        s.edges.push_back(e);
    };
    edge(0, 0, 10.5, 0, 0, 1);
    edge(10.5, 0, 21, 0, 0, 2);
    edge(21, 0, 21, 10, 0, 2);
    edge(21, 10, 10.5, 10, 0, 2);
    edge(10.5, 10, 0, 10, 0, 1);
    edge(0, 10, 0, 0, 0, 1);
    edge(10.5, 0, 10.5, 10, 2, 1);  // shared
    return s;
}

TEST(RenderShape, SharedEdgeBetweenTwoFillsLeavesNoSeam) {
    for (bool nonZero : {false, true}) {
        Shape shape = TwoSquares();
        shape.usesNonZeroWinding = nonZero;
        Scene scene(30, 12);
        scene.Place(1, scene.Add(shape));
        const Image high = scene.Render(30, 12, Quality::High);
        ExpectColor(high, 5, 5, kRed);
        ExpectColor(high, 15, 5, kBlue);
        // The pixel the edge halves is half of each and nothing of the white below.
        ExpectColor(high, 10, 5, {128, 0, 127}, 4);
        const Image low = scene.Render(30, 12, Quality::Low);
        // Pixel 10's centre lies on the edge: it goes to the region on its right.
        ExpectColor(low, 9, 5, kRed);
        ExpectColor(low, 10, 5, kBlue);
        ExpectColor(low, 21, 5, kWhite);
    }
}

TEST(RenderShape, FillRuleFollowsTheShapeFlag) {
    // One region drawn twice round (a square inside a square, both clockwise): a hole under
    // even-odd, solid under non-zero.
    for (bool nonZero : {false, true}) {
        Shape s;
        s.fills = {Solid(kBlack)};
        s.groups.push_back({1, 0});
        s.usesNonZeroWinding = nonZero;
        AddPolygon(s, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 1);
        AddPolygon(s, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, 0, 1);
        Scene scene(20, 20);
        scene.Place(1, scene.Add(s));
        const Image image = scene.Render(20, 20);
        ExpectColor(image, 10, 10, nonZero ? kBlack : kWhite);
        ExpectColor(image, 2, 10, kBlack);
    }
}

TEST(RenderShape, StyleGroupsDrawFillsThenLinesInOrder) {
    // Group 1: a red box and a 4-pixel black line across it; group 2: a blue box over both.
    Shape s;
    s.fills = {Solid(kRed), Solid(kBlue)};
    LineStyle line;
    line.width = static_cast<uint16_t>(Tw(4));
    line.color = kBlack;
    line.startCap = line.endCap = CapStyle::None;
    s.lines = {line};
    s.groups = {{1, 1}, {2, 1}};
    AddPolygon(s, {{0, 0}, {40, 0}, {40, 20}, {0, 20}}, 0, 1);
    Edge stroke;
    stroke.x0 = Tw(0), stroke.y0 = Tw(10), stroke.x1 = Tw(40), stroke.y1 = Tw(10);
    stroke.line = 1;
    s.edges.push_back(stroke);
    AddPolygon(s, {{20, 0}, {40, 0}, {40, 20}, {20, 20}}, 0, 2);
    Scene scene(40, 20);
    scene.Place(1, scene.Add(s));
    const Image image = scene.Render(40, 20);
    ExpectColor(image, 5, 5, kRed);
    ExpectColor(image, 5, 10, kBlack);
    ExpectColor(image, 30, 10, kBlue);  // the later group covers the earlier line
}

// A box 0..100 x 0..20 pixels filled with a red-to-blue gradient of `kind`. `scale` pixels
// span the gradient square's half width, centred at (cx, cy).
Shape GradientBox(FillKind kind, SpreadMode spread, double scale, double cx, double cy,
                  InterpolationMode mode = InterpolationMode::Normal, double focal = 0) {
    FillStyle f;
    f.kind = kind;
    f.gradient.spread = spread;
    f.gradient.interpolation = mode;
    f.gradient.focalPoint = focal;
    f.gradient.stops = {{0, kRed}, {255, kBlue}};
    f.matrix = {Tw(scale) / 16384.0, 0, 0, Tw(scale) / 16384.0, Tw(cx) * 1.0, Tw(cy) * 1.0};
    Shape s;
    s.fills = {f};
    s.groups.push_back({1, 0});
    AddPolygon(s, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0, 1);
    return s;
}

// The share of blue in a pixel that is a red-to-blue mix.
double BlueShare(const Image& image, int x, int y) {
    return At(image, x, y).b / 255.0;
}

TEST(RenderShape, LinearGradientSpreadModes) {
    // The gradient runs from x = 25 (red) to x = 75 (blue); pixel centres 10.5 and 89.5 lie
    // 0.29 before its start and 0.29 past its end.
    struct Case {
        SpreadMode spread;
        double before, inside, after;
    };
    for (const Case& c :
         {Case{SpreadMode::Pad, 0, 0.5, 1}, Case{SpreadMode::Repeat, 0.71, 0.5, 0.29},
          Case{SpreadMode::Reflect, 0.29, 0.5, 0.71}}) {
        Scene scene(100, 100);
        scene.Place(1, scene.Add(GradientBox(FillKind::LinearGradient, c.spread, 25, 50, 50)));
        const Image image = scene.Render(100, 100);
        EXPECT_NEAR(BlueShare(image, 10, 50), c.before, 0.02) << int(c.spread);
        EXPECT_NEAR(BlueShare(image, 49, 50), c.inside, 0.02) << int(c.spread);
        EXPECT_NEAR(BlueShare(image, 89, 50), c.after, 0.02) << int(c.spread);
        // Linear: constant down a column.
        EXPECT_EQ(At(image, 30, 3), At(image, 30, 97));
    }
}

TEST(RenderShape, RadialAndFocalGradients) {
    Scene radial(100, 100);
    radial.Place(1, radial.Add(GradientBox(FillKind::RadialGradient, SpreadMode::Pad, 40, 50, 50)));
    Image image = radial.Render(100, 100);
    EXPECT_NEAR(BlueShare(image, 49, 49), 0.0, 0.03);
    EXPECT_NEAR(BlueShare(image, 69, 49), 0.5, 0.03);  // 19.5..20.5 px out of 40
    EXPECT_NEAR(BlueShare(image, 49, 69), 0.5, 0.03);  // same distance straight down
    EXPECT_NEAR(BlueShare(image, 2, 2), 1.0, 0.01);    // past the circle: padded

    // Focal point half way to the right edge of the circle: red there, and the centre lies a
    // third of the way from it to the circle on the left.
    Scene focal(100, 100);
    focal.Place(1, focal.Add(GradientBox(FillKind::FocalRadialGradient, SpreadMode::Pad, 40, 50, 50,
                                         InterpolationMode::Normal, 0.5)));
    image = focal.Render(100, 100);
    EXPECT_NEAR(BlueShare(image, 69, 49), 0.0, 0.03);
    EXPECT_NEAR(BlueShare(image, 49, 49), 1.0 / 3, 0.03);
}

TEST(RenderShape, GradientInterpolationInLinearLight) {
    // Half way from red to blue: 128 per channel when mixed as stored, 188 in linear light.
    for (auto [mode, mid] :
         {std::pair{InterpolationMode::Normal, 128}, std::pair{InterpolationMode::Linear, 188}}) {
        Scene scene(100, 100);
        scene.Place(
            1, scene.Add(GradientBox(FillKind::LinearGradient, SpreadMode::Pad, 50, 50, 50, mode)));
        const Image image = scene.Render(100, 100);
        EXPECT_NEAR(At(image, 49, 50).r, mid, 4);
        EXPECT_NEAR(At(image, 49, 50).b, mid, 4);
    }
}

TEST(RenderShape, GradientWithoutStopsOrWithFlatMatrixDrawsSafely) {
    Shape none = GradientBox(FillKind::LinearGradient, SpreadMode::Pad, 50, 50, 50);
    none.fills[0].gradient.stops.clear();
    Shape flat = GradientBox(FillKind::RadialGradient, SpreadMode::Pad, 50, 50, 50);
    flat.fills[0].matrix = {0, 0, 0, 0, 0, 0};
    Scene scene(100, 100);
    scene.Place(1, scene.Add(none));
    EXPECT_EQ(At(scene.Render(100, 100), 50, 50), kWhite);
    scene.Place(2, scene.Add(flat));
    // Every pixel lies past the squashed gradient's end.
    EXPECT_EQ(At(scene.Render(100, 100), 50, 50), kBlue);
}

// A shape of one line from (10, 20) to (50, 20) in `style`.
Shape Line(LineStyle style) {
    Shape s;
    s.lines = {style};
    s.groups.push_back({0, 1});
    Edge e;
    e.x0 = Tw(10), e.y0 = Tw(20), e.x1 = Tw(50), e.y1 = Tw(20);
    e.line = 1;
    s.edges.push_back(e);
    return s;
}

// The rows and columns of black pixels in an image.
struct Extent {
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
};
Extent BlackExtent(const Image& image) {
    Extent e;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (At(image, x, y) != kBlack) continue;
            e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
        }
    }
    return e;
}

TEST(RenderShape, StrokeWidthsScaleWithTheObject) {
    struct Case {
        int widthTwips;
        double scale;
        bool noScale;
        CapStyle cap;
        Extent want;  // inclusive pixel extent, object scaled about the origin
    };
    const Case cases[] = {
        {Tw(4), 1, false, CapStyle::None, {10, 49, 18, 21}},
        {Tw(4), 1, false, CapStyle::Square, {8, 51, 18, 21}},
        {Tw(4), 2, false, CapStyle::None, {20, 99, 36, 43}},  // 8 px wide at y = 40
        {Tw(4), 2, true, CapStyle::None, {20, 99, 38, 41}},   // stays 4 px
        // Hairlines are one pixel, 19.5..20.5: the row whose centre is on the edge is in.
        {0, 1, false, CapStyle::None, {10, 49, 19, 19}},
        {Tw(0.3), 1, false, CapStyle::None, {10, 49, 19, 19}},
    };
    for (const Case& c : cases) {
        LineStyle style;
        style.width = static_cast<uint16_t>(c.widthTwips);
        style.color = kBlack;
        style.startCap = style.endCap = c.cap;
        style.noHScale = style.noVScale = c.noScale;
        Scene scene(120, 60);
        scene.Place(1, scene.Add(Line(style))).matrix = {c.scale, 0, 0, c.scale, 0, 0};
        const Extent e = BlackExtent(scene.Render(120, 60));
        EXPECT_EQ(e.x0, c.want.x0) << c.widthTwips << " x" << c.scale;
        EXPECT_EQ(e.x1, c.want.x1) << c.widthTwips << " x" << c.scale;
        EXPECT_EQ(e.y0, c.want.y0) << c.widthTwips << " x" << c.scale;
        EXPECT_EQ(e.y1, c.want.y1) << c.widthTwips << " x" << c.scale;
    }
}

TEST(RenderShape, ConnectedLineEdgesJoinAndCloseIntoOneOutline) {
    // A closed square outline of a translucent line: joined corners are drawn once, so no
    // corner is darker than the sides.
    LineStyle style;
    style.width = static_cast<uint16_t>(Tw(4));
    style.color = {0, 0, 0, 128};
    style.join = JoinStyle::Miter;
    Shape s;
    s.lines = {style};
    s.groups.push_back({0, 1});
    AddPolygon(s, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, 0, 0, 1);
    Scene scene(40, 40);
    scene.Place(1, scene.Add(s));
    const Image image = scene.Render(40, 40);
    const Rgba side = At(image, 20, 10);
    EXPECT_NEAR(side.r, 127, 2);
    EXPECT_EQ(At(image, 10, 10), side);
    EXPECT_EQ(At(image, 30, 30), side);
    EXPECT_EQ(At(image, 9, 9), side);  // the miter fills the outer corner
    EXPECT_EQ(At(image, 20, 20), kWhite);
}

}  // namespace
}  // namespace movie

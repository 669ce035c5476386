// The colour transform's arithmetic: each channel times the multiply term in 256ths, the part
// below a whole value dropped, plus the add term, held to 0..255; and the same arithmetic on
// every kind of paint it reaches.

#include <gtest/gtest.h>

#include "movie/paint/paint.h"
#include "movie/transform.h"
#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

ColorTransform Terms(int mul, int add) {
    ColorTransform t;
    for (int i = 0; i < 4; ++i) {
        t.mul[i] = mul / 256.0;
        t.add[i] = add;
    }
    return t;
}

TEST(ColorTransformArithmetic, ProductsDropTheirFractionBeforeTheAddTerm) {
    struct Case {
        uint8_t value;
        int mul, add;
        uint8_t expected;
    };
    const Case cases[] = {
        {255, 128, 0, 127},    // 127.5
        {255, 256, 0, 255},    // unchanged
        {101, 384, 0, 151},    // 151.5
        {3, 85, 0, 0},         // 0.996
        {200, 128, 10, 110},   // 100 + 10
        {200, 256, 100, 255},  // held at the top
        {10, 256, -20, 0},     // and at the bottom
        {255, 0, 77, 77},      // the add term alone
        {100, -256, 255, 155},
    };
    for (const Case& c : cases) {
        const Rgba out = Transformed({c.value, c.value, c.value, c.value}, Terms(c.mul, c.add));
        EXPECT_EQ(out.r, c.expected) << int(c.value) << " * " << c.mul << " + " << c.add;
        EXPECT_EQ(out.a, c.expected) << int(c.value) << " * " << c.mul << " + " << c.add;
    }
}

TEST(ColorTransformArithmetic, NestedTransformsActAsOne) {
    // Two halvings are a quarter: 255 / 4 = 63.75 gives 63.
    const Rgba out = Transformed({255, 255, 255, 255}, Compose(Terms(128, 0), Terms(128, 0)));
    EXPECT_EQ(out.r, 63);
}

TEST(ColorTransformArithmetic, SolidGradientAndStrokePaintsShareIt) {
    // Half of 255 is 127 in every paint, and so is a gradient's stop of 255.
    Scene scene(30, 10);
    Shape shapes = Box(0, 0, 10, 10, kWhite);
    FillStyle ramp;
    ramp.kind = FillKind::LinearGradient;
    ramp.gradient.stops = {{0, kWhite}, {255, kWhite}};
    shapes.fills.push_back(ramp);
    AddPolygon(shapes, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, 0, 2);
    LineStyle line;
    line.width = Tw(4);
    line.color = kWhite;
    shapes.lines.push_back(line);
    shapes.groups.back() = {2, 1};
    shapes.bounds = {0, Tw(30), 0, Tw(10)};
    Edge e;
    e.x0 = Tw(25);
    e.y0 = Tw(0);
    e.x1 = Tw(25);
    e.y1 = Tw(10);
    e.line = 1;
    shapes.edges.push_back(e);
    ColorTransform half = Terms(128, 0);
    half.mul[3] = 1;
    scene.Place(1, scene.Add(Box(0, 0, 30, 10, kBlack)));
    scene.Place(2, scene.Add(shapes)).colorTransform = half;
    const Image image = scene.Render(30, 10);
    for (const int x : {5, 15, 25}) EXPECT_EQ(At(image, x, 5), (Rgba{127, 127, 127, 255})) << x;
}

}  // namespace
}  // namespace movie

// Frames drawn one after another by the same renderer: what it keeps from frame to frame must
// never show in a later frame that differs.

#include <gtest/gtest.h>

#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

// Frames drawn again unchanged: enough for whatever the renderer keeps to be made and then used,
// more than once.
constexpr int kRedraws = 6;

TEST(RenderFrames, AMaskThatMovesLeavesNothingBehind) {
    for (const Quality quality : {Quality::Low, Quality::High}) {
        SCOPED_TRACE(quality == Quality::Low ? "low" : "high");
        Scene scene(40, 20);
        DisplayObject& mask = scene.Place(1, scene.Add(Box(0, 0, 20, 20, kBlack)));
        mask.clipDepth = 2;
        scene.Place(2, scene.Add(Box(0, 0, 40, 20, kRed)));
        const Image before = scene.Render(40, 20, quality);
        EXPECT_EQ(At(before, 5, 10), kRed);
        EXPECT_EQ(At(before, 30, 10), kWhite);

        for (int i = 0; i < kRedraws; ++i)
            EXPECT_EQ(scene.Render(40, 20, quality).rgba, before.rgba);

        mask.matrix.tx = Tw(20);
        for (int i = 0; i < kRedraws; ++i) {
            const Image after = scene.Render(40, 20, quality);
            EXPECT_EQ(At(after, 5, 10), kWhite);
            EXPECT_EQ(At(after, 30, 10), kRed);
        }

        // Two small squares at opposite corners: between them, where both earlier masks
        // covered, nothing may show through any more.
        Shape corners = Box(0, 0, 5, 5, kBlack);
        AddPolygon(corners, {{35, 15}, {40, 15}, {40, 20}, {35, 20}}, 0, 1);
        mask.character = scene.Add(corners);
        mask.matrix = {};
        const Image apart = scene.Render(40, 20, quality);
        EXPECT_EQ(At(apart, 2, 2), kRed);
        EXPECT_EQ(At(apart, 37, 17), kRed);
        EXPECT_EQ(At(apart, 10, 10), kWhite);
        EXPECT_EQ(At(apart, 30, 10), kWhite);
    }
}

TEST(RenderFrames, AShapeRedrawnFollowsItsMatrixColoursAndPictureSize) {
    Scene scene(40, 20);
    DisplayObject& box = scene.Place(1, scene.Add(Box(0, 0, 10, 10, kBlue)));
    const Image first = scene.Render(40, 20);
    EXPECT_EQ(At(first, 5, 5), kBlue);
    EXPECT_EQ(At(first, 25, 5), kWhite);
    // The same frame again, however often, gives the same picture.
    for (int i = 0; i < kRedraws; ++i) EXPECT_EQ(scene.Render(40, 20).rgba, first.rgba);

    box.matrix.tx = Tw(20);
    for (int i = 0; i < kRedraws; ++i) {
        const Image moved = scene.Render(40, 20);
        EXPECT_EQ(At(moved, 5, 5), kWhite);
        EXPECT_EQ(At(moved, 25, 5), kBlue);
    }

    box.colorTransform.mul[2] = 0;
    box.colorTransform.add[0] = 255;
    EXPECT_EQ(At(scene.Render(40, 20), 25, 5), kRed);

    // Twice the size: the stage scales, the shape with it; and back.
    for (int i = 0; i < kRedraws; ++i) {
        const Image larger = scene.Render(80, 40);
        EXPECT_EQ(At(larger, 45, 15), kRed);
        EXPECT_EQ(At(larger, 35, 15), kWhite);
        EXPECT_EQ(At(scene.Render(40, 20), 25, 5), kRed);
    }

    // A different shape at the same depth: green, turned yellow by the same transform.
    box.character = scene.Add(Box(0, 0, 5, 5, kGreen));
    const Image replaced = scene.Render(40, 20);
    EXPECT_EQ(At(replaced, 22, 2), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(At(replaced, 28, 8), kWhite);
}

TEST(RenderFrames, AGradientRedrawnFollowsItsColourTransform) {
    // A radial gradient, red at the centre to blue at the rim, over the whole stage.
    FillStyle fill;
    fill.kind = FillKind::RadialGradient;
    fill.gradient.stops = {{0, kRed}, {255, kBlue}};
    fill.matrix = {Tw(30) / 16384.0, 0, 0, Tw(30) / 16384.0, Tw(30) * 1.0, Tw(20) * 1.0};
    Shape shape;
    shape.fills = {fill};
    shape.groups.push_back({1, 0});
    AddPolygon(shape, {{0, 0}, {60, 0}, {60, 40}, {0, 40}}, 0, 1);
    Scene scene(60, 40);
    DisplayObject& object = scene.Place(1, scene.Add(shape));
    const Image plain = scene.Render(60, 40, Quality::High);
    EXPECT_GT(At(plain, 30, 20).r, 200);
    EXPECT_GT(At(plain, 2, 2).b, 100);
    for (int i = 0; i < kRedraws; ++i)
        EXPECT_EQ(scene.Render(60, 40, Quality::High).rgba, plain.rgba);

    // Red taken out: the centre turns black, and stays so frame after frame.
    object.colorTransform.mul[0] = 0;
    for (int i = 0; i < kRedraws; ++i) {
        const Image dark = scene.Render(60, 40, Quality::High);
        EXPECT_EQ(At(dark, 30, 20).r, 0);
        EXPECT_EQ(At(dark, 2, 2).b, At(plain, 2, 2).b);
    }
    object.colorTransform = {};
    EXPECT_EQ(scene.Render(60, 40, Quality::High).rgba, plain.rgba);
}

}  // namespace
}  // namespace movie

// The display tree through RenderFrame: stage mapping, transforms down the tree, masks and
// hostile input.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

TEST(RenderDisplay, BackgroundAndStageOffset) {
    // The stage starts at (100, 50): its top-left corner is the picture's.
    Scene scene(20, 20, 100, 50);
    scene.Place(1, scene.Add(Box(100, 50, 110, 60, kRed)));
    EXPECT_EQ(At(scene.Render(20, 20), 0, 0), kRed);
    EXPECT_EQ(At(scene.Render(20, 20), 9, 9), kRed);
    EXPECT_EQ(At(scene.Render(20, 20), 10, 10), kWhite);  // no background set: white
    scene.movie.background = Rgba{0, 0, 255, 7};          // the background is always opaque
    EXPECT_EQ(At(scene.Render(20, 20), 15, 15), kBlue);
}

TEST(RenderDisplay, ShowAllScalesUniformlyAndCentres) {
    // A 100 x 50 stage in a 200 x 200 picture: scale 2, stage rows 50..149.
    Scene scene(100, 50);
    scene.movie.background = kGreen;
    scene.Place(1, scene.Add(Box(0, 0, 100, 50, kRed)));
    scene.Place(2, scene.Add(Box(-50, -50, 0, 100, kBlue)));  // off the stage, to its left
    const Image image = scene.Render(200, 200);
    EXPECT_EQ(At(image, 100, 49), kGreen);
    EXPECT_EQ(At(image, 0, 50), kRed);
    EXPECT_EQ(At(image, 199, 149), kRed);
    EXPECT_EQ(At(image, 100, 150), kGreen);

    // Taller than wide: columns centred instead.
    const Image tall = scene.Render(400, 100);
    EXPECT_EQ(At(tall, 99, 50), kGreen);
    EXPECT_EQ(At(tall, 100, 50), kRed);
    EXPECT_EQ(At(tall, 299, 50), kRed);
    EXPECT_EQ(At(tall, 300, 50), kGreen);
}

TEST(RenderDisplay, StageWithAFractionOfAPixelKeepsItsScale) {
    // 20.5 pixels wide shown in 20: the picture cuts the half pixel off rather than shrinking.
    Scene scene(20, 20);
    scene.movie.stage.xMax = Tw(20.5);
    scene.Place(1, scene.Add(Box(10, 0, 20.5, 20, kBlack)));
    const Image image = scene.Render(20, 20);
    EXPECT_EQ(At(image, 9, 5), kWhite);
    EXPECT_EQ(At(image, 10, 5), kBlack);
}

TEST(RenderDisplay, MatricesAndColourTransformsComposeDownTheTree) {
    Scene scene(100, 40);
    Sprite sprite;
    sprite.id = 2;
    DisplayObject& outer = scene.Place(1, scene.Add(sprite));
    outer.matrix = {1, 0, 0, 1, 400, 0};  // 20 pixels
    outer.colorTransform.mul[0] = 0.5;
    DisplayObject& inner = scene.Place(1, scene.Add(Box(0, 0, 10, 10, kBlack)), outer.sprite.get());
    inner.matrix = {2, 0, 0, 2, 0, 0};
    inner.colorTransform.add[0] = 100;
    const Image image = scene.Render(100, 40);
    // Scaled by the child, then moved by the parent: 20..40. Red: (0 + 100) * 0.5.
    EXPECT_EQ(At(image, 19, 5), kWhite);
    EXPECT_EQ(At(image, 20, 19), (Rgba{50, 0, 0, 255}));
    EXPECT_EQ(At(image, 39, 0), (Rgba{50, 0, 0, 255}));
    EXPECT_EQ(At(image, 40, 5), kWhite);
}

TEST(RenderDisplay, ColourTransformAlphaBlendsOverWhatIsBelow) {
    Scene scene(20, 20);
    scene.Place(1, scene.Add(Box(0, 0, 20, 20, kBlue)));
    scene.Place(2, scene.Add(Box(0, 0, 10, 20, kRed))).colorTransform.mul[3] = 0.5;
    DisplayObject& gone = scene.Place(3, scene.Add(Box(10, 0, 20, 20, kRed)));
    gone.colorTransform.mul[3] = 0;
    gone.colorTransform.add[3] = -10;
    const Image image = scene.Render(20, 20);
    // Half of alpha 255 is 127.5, whose fraction the transform drops.
    EXPECT_EQ(At(image, 5, 5), (Rgba{127, 0, 128, 255}));
    EXPECT_EQ(At(image, 15, 5), kBlue);
}

TEST(RenderDisplay, AnObjectCachedAsABitmapLiesOnWholePixels) {
    // A box ten pixels wide placed 0.4 or 0.6 of a pixel past column 10: cached, it moves to the
    // nearest column and covers its pixels whole; left alone, its edges fade. Columns 9 to 21:
    // W white, B black, G between.
    struct Case {
        double x;
        bool cached;
        const char* columns;
    };
    const Case cases[] = {
        {10.4, true, "WBBBBBBBBBBWW"},
        {10.6, true, "WWBBBBBBBBBBW"},
        {10.4, false, "WGBBBBBBBBBGW"},
    };
    for (const Case& c : cases) {
        Scene scene(40, 10);
        DisplayObject& box = scene.Place(1, scene.Add(Box(0, 0, 10, 10, kBlack)));
        box.matrix = {1, 0, 0, 1, c.x * 20, 0};
        box.cacheAsBitmap = c.cached;
        const Image image = scene.Render(40, 10, Quality::High);
        std::string seen;
        for (int x = 9; x <= 21; ++x) {
            const Rgba p = At(image, x, 5);
            seen += p == kWhite ? 'W' : p == kBlack ? 'B' : 'G';
        }
        EXPECT_EQ(seen, c.columns) << c.x << (c.cached ? " cached" : "");
    }
}

TEST(RenderDisplay, InvisibleObjectsAreSkipped) {
    Scene scene(20, 20);
    scene.Place(1, scene.Add(Box(0, 0, 20, 20, kRed))).visible = false;
    EXPECT_EQ(At(scene.Render(20, 20), 5, 5), kWhite);
}

TEST(RenderDisplay, MaskShowsItsRangeOfDepthsOnlyWhereItCovers) {
    Scene scene(40, 20);
    // The mask covers the left half; it masks depths 2 and 3, not 4.
    scene.Place(1, scene.Add(Box(0, 0, 20, 20, kBlack))).clipDepth = 3;
    scene.Place(2, scene.Add(Box(0, 0, 40, 10, kRed)));
    scene.Place(3, scene.Add(Box(0, 10, 40, 20, kGreen)));
    scene.Place(4, scene.Add(Box(30, 0, 40, 5, kBlue)));
    const Image image = scene.Render(40, 20);
    EXPECT_EQ(At(image, 5, 5), kRed);  // the mask itself is not drawn
    EXPECT_EQ(At(image, 5, 15), kGreen);
    EXPECT_EQ(At(image, 25, 7), kWhite);
    EXPECT_EQ(At(image, 25, 15), kWhite);
    EXPECT_EQ(At(image, 35, 2), kBlue);
}

TEST(RenderDisplay, MasksNestAndEmptyOrSelfEndingMasks) {
    Scene scene(40, 40);
    // Left half, then top half within it: only the top-left quarter shows depth 3.
    scene.Place(1, scene.Add(Box(0, 0, 20, 40, kBlack))).clipDepth = 3;
    scene.Place(2, scene.Add(Box(0, 0, 40, 20, kBlack))).clipDepth = 3;
    scene.Place(3, scene.Add(Box(0, 0, 40, 40, kRed)));
    // A mask whose range ends at its own depth masks nothing and is not drawn.
    scene.Place(4, scene.Add(Box(0, 0, 40, 40, kBlack))).clipDepth = 4;
    scene.Place(5, scene.Add(Box(30, 30, 40, 40, kGreen)));
    // A mask that covers nothing hides what it masks.
    Shape empty;
    empty.groups.push_back({0, 0});
    scene.Place(6, scene.Add(empty)).clipDepth = 7;
    scene.Place(7, scene.Add(Box(0, 30, 10, 40, kBlue)));
    const Image image = scene.Render(40, 40);
    EXPECT_EQ(At(image, 5, 5), kRed);
    EXPECT_EQ(At(image, 25, 5), kWhite);
    EXPECT_EQ(At(image, 5, 25), kWhite);
    EXPECT_EQ(At(image, 35, 35), kGreen);
    EXPECT_EQ(At(image, 5, 35), kWhite);
}

TEST(RenderDisplay, MaskCoverageIsTheShapeWhateverItsColour) {
    // A fully transparent sprite content still masks by its shape, anti-aliased at the edge.
    Scene scene(20, 20);
    Sprite sprite;
    DisplayObject& mask = scene.Place(1, scene.Add(sprite));
    mask.clipDepth = 2;
    scene.Place(1, scene.Add(Box(0, 0, 10.5, 20, {0, 0, 0, 0})), mask.sprite.get());
    scene.Place(2, scene.Add(Box(0, 0, 20, 20, kBlack)));
    const Image image = scene.Render(20, 20, Quality::High);
    EXPECT_EQ(At(image, 5, 5), kBlack);
    EXPECT_NEAR(At(image, 10, 5).r, 128, 4);
    EXPECT_EQ(At(image, 11, 5), kWhite);
}

TEST(RenderDisplay, HostileTransformsAndGeometryNeitherCrashNorSpill) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Matrix hostile[] = {
        {nan, 0, 0, 1, 0, 0}, {inf, 0, 0, inf, 0, 0}, {1e300, 1e300, -1e300, 1e300, 0, 0},
        {0, 0, 0, 0, 0, 0},   {1, 0, 0, 1, inf, 0},   {1e-300, 0, 0, 1e-300, 1e308, -1e308},
    };
    for (const Matrix& m : hostile) {
        for (Quality q : {Quality::Low, Quality::High}) {
            Scene scene(50, 50);
            DisplayObject& o = scene.Place(1, scene.Add(Box(0, 0, 10, 10, kRed)));
            o.matrix = m;
            o.colorTransform.mul[0] = nan;
            LineStyle line;
            line.width = 60000;
            Shape curvy = Box(0, 0, 10, 10, kRed);
            curvy.lines = {line};
            curvy.groups[0].lineEnd = 1;
            for (Edge& e : curvy.edges) e.line = 1, e.curved = true, e.cx = INT32_MAX;
            scene.Place(2, scene.Add(curvy)).matrix = m;
            const Image image = scene.Render(50, 50, q);
            for (size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255);
        }
    }

    // Gigantic coordinates: a shape reaching far past every side covers the whole picture.
    Scene scene(50, 50);
    Shape huge;
    huge.fills = {Solid(kRed)};
    huge.groups.push_back({1, 0});
    AddPolygon(huge, {{-1e8, -1e8}, {1e8, -1e8}, {1e8, 1e8}, {-1e8, 1e8}}, 0, 1);
    scene.Place(1, scene.Add(huge)).matrix = {1e6, 0, 0, 1e6, 0, 0};
    const Image image = scene.Render(50, 50, Quality::High);
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_EQ(At(image, 49, 49), kRed);

    // Out-of-range style indexes and a zero-sized picture are ignored.
    Shape broken = Box(0, 0, 10, 10, kRed);
    broken.edges[0].fill1 = 99;
    broken.edges[1].line = 7;
    broken.groups = {{5, 9}};
    Scene second(50, 50);
    second.Place(1, second.Add(broken));
    second.Render(50, 50);
    Image empty;
    RenderFrame(second.movie, second.root, empty, {});
    EXPECT_TRUE(empty.rgba.empty());
}

TEST(RenderDisplay, DeepNestingAndManyMasksStayBounded) {
    Scene scene(20, 20);
    // Sprites nested far deeper than any real movie.
    TimelineState* list = &scene.root;
    const Character* sprite = scene.Add(Sprite{});
    for (int i = 0; i < 5000; ++i) list = scene.Place(1, sprite, list).sprite.get();
    scene.Place(1, scene.Add(Box(0, 0, 20, 20, kRed)), list);
    // More nested masks than are kept: the innermost hide what they mask.
    for (uint16_t d = 10; d < 60; ++d) {
        scene.Place(d, scene.Add(Box(0, 0, 20, 20, kBlack))).clipDepth = 100;
    }
    scene.Place(100, scene.Add(Box(0, 0, 20, 20, kGreen)));
    const Image image = scene.Render(20, 20);
    EXPECT_EQ(At(image, 5, 5), kWhite);
}

}  // namespace
}  // namespace movie

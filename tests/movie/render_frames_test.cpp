// Frames drawn one after another by the same renderer: what it keeps from frame to frame must
// never show in a later frame that differs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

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

TEST(RenderFrames, AShapeMovingEveryFrameFollowsItsColourTransform) {
    // Moved every frame, the shape is drawn afresh each time, its solid colours kept from frame
    // to frame only while its colour transform stays.
    Scene scene(40, 20);
    DisplayObject& box = scene.Place(1, scene.Add(Box(0, 0, 10, 10, kBlue)));
    for (int frame = 0; frame < kRedraws; ++frame) {
        box.matrix.tx = Tw(frame);
        const bool red = frame % 3 == 2;
        box.colorTransform = {};
        if (red) {
            box.colorTransform.mul[2] = 0;
            box.colorTransform.add[0] = 255;
        }
        EXPECT_EQ(At(scene.Render(40, 20), frame + 5, 5), red ? kRed : kBlue) << frame;
    }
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

// The picture a renderer that has drawn nothing before gives: each thread draws with its own.
Image RenderedFresh(const Scene& scene, int width, int height, Quality quality) {
    Image image;
    std::thread([&] { image = scene.Render(width, height, quality); }).join();
    return image;
}

// Bitmaps drawn in place frame after frame keep the colours they read, before any colour
// transform: each frame, as the transform fades and tints them, must look as if drawn afresh;
// so must a bitmap sharing its sweep with a gradient, whose colours are kept after it.
TEST(RenderFrames, BitmapsRedrawnUnderChangingTransformsLookAsIfDrawnAfresh) {
    Bitmap bitmap;
    bitmap.width = 7;
    bitmap.height = 5;
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    for (int i = 0; i < bitmap.width * bitmap.height; ++i) {
        const uint8_t a = i % 3 ? 255 : static_cast<uint8_t>(60 + i * 5);
        pixels->insert(pixels->end(), {static_cast<uint8_t>(i * 37 % (a + 1)),
                                       static_cast<uint8_t>(i * 91 % (a + 1)),
                                       static_cast<uint8_t>(i * 13 % (a + 1)), a});
    }
    bitmap.pixels = pixels;
    Scene scene(60, 40);
    scene.Add(bitmap);
    const auto bitmapFill = [](FillKind kind, double scale, double x) {
        FillStyle f;
        f.kind = kind;
        f.bitmapId = 1;
        f.matrix = {20 * scale, 0, 0, 20 * scale, 20 * x, 0};
        return f;
    };
    // Smoothed and not beside a solid strip; and a bitmap beside a gradient.
    Shape photos;
    photos.fills = {bitmapFill(FillKind::ClippedBitmap, 4.5, 0),
                    bitmapFill(FillKind::NonSmoothedRepeatingBitmap, 2.5, 25), Solid(kBlue)};
    photos.groups.push_back({3, 0});
    AddPolygon(photos, {{0, 0}, {25, 0}, {25, 25}, {0, 25}}, 0, 1);
    AddPolygon(photos, {{25, 0}, {50, 0}, {50, 25}, {25, 25}}, 0, 2);
    AddPolygon(photos, {{50, 0}, {60, 0}, {60, 25}, {50, 25}}, 0, 3);
    Shape mixed;
    FillStyle gradient;
    gradient.kind = FillKind::LinearGradient;
    gradient.gradient.stops = {{0, kRed}, {255, {0, 0, 255, 128}}};
    gradient.matrix = {Tw(30) / 32768.0, 0, 0, Tw(30) / 32768.0, 20 * 45.0, 20 * 32.0};
    mixed.fills = {bitmapFill(FillKind::RepeatingBitmap, 3, 0), gradient};
    mixed.groups.push_back({2, 0});
    AddPolygon(mixed, {{0, 25}, {30, 25}, {30, 40}, {0, 40}}, 0, 1);
    AddPolygon(mixed, {{30, 25}, {60, 25}, {60, 40}, {30, 40}}, 0, 2);
    DisplayObject& top = scene.Place(1, scene.Add(photos));
    DisplayObject& bottom = scene.Place(2, scene.Add(mixed));
    for (int frame = 0; frame < 3 * kRedraws; ++frame) {
        // A new transform every other frame, so that kept colours are both made and used.
        const int step = frame / 2;
        ColorTransform fade;
        fade.mul[3] = 0.25 + 0.125 * (step % 5);
        fade.mul[0] = 1 - 0.0625 * step;
        fade.add[1] = 8.0 * step - 20;
        top.colorTransform = fade;
        bottom.colorTransform = step % 3 ? fade : ColorTransform{};
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        ASSERT_EQ(scene.Render(60, 40, Quality::High).rgba,
                  RenderedFresh(scene, 60, 40, Quality::High).rgba);
    }
}

// A shape of curved cells, half of them gradients, every edge between two fills.
Shape CurvedCells() {
    Shape s;
    for (int i = 0; i < 12; ++i) {
        FillStyle f =
            Solid({static_cast<uint8_t>(i * 20), 90, static_cast<uint8_t>(250 - i * 20), 255});
        if (i % 2) {
            f.kind = i % 4 == 1 ? FillKind::LinearGradient : FillKind::RadialGradient;
            f.gradient.stops = {{0, kRed}, {128, {0, 200, 0, 160}}, {255, kBlue}};
            const double size = Tw(5) / 16384.0;
            f.matrix = {size, 0, 0, size, 20 * (5 + (i % 4) * 10.0), 20 * (5 + (i / 4) * 10.0)};
        }
        s.fills.push_back(f);
    }
    s.groups.push_back({12, 0});
    const auto fill = [](int r, int c) -> uint32_t {
        return r < 0 || c < 0 || r > 2 || c > 3 ? 0 : static_cast<uint32_t>(r * 4 + c + 1);
    };
    const auto side = [&](int x0, int y0, int x1, int y1, uint32_t fill0, uint32_t fill1) {
        Edge e;
        e.x0 = Tw(x0), e.y0 = Tw(y0), e.x1 = Tw(x1), e.y1 = Tw(y1);
        e.cx = (e.x0 + e.x1) / 2 + (y1 - y0) * 7, e.cy = (e.y0 + e.y1) / 2 - (x1 - x0) * 7;
        e.curved = true;
        e.fill0 = fill0, e.fill1 = fill1;
        s.edges.push_back(e);
    };
    for (int r = 0; r <= 3; ++r) {
        for (int c = 0; c < 4; ++c)
            side(c * 10, r * 10, c * 10 + 10, r * 10, fill(r - 1, c), fill(r, c));
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c <= 4; ++c)
            side(c * 10, r * 10, c * 10, r * 10 + 10, fill(r, c), fill(r, c - 1));
    }
    return s;
}

TEST(RenderFrames, AShapeThatMovesEveryFrameLooksAsIfDrawnAfresh) {
    // Panned, recoloured and turned each frame, then held still long enough for its coverage to
    // be kept, then moving again: whatever is carried over from the frames before must give
    // exactly the picture a renderer that never saw them gives.
    for (const Quality quality : {Quality::Low, Quality::High}) {
        SCOPED_TRACE(quality == Quality::Low ? "low" : "high");
        Scene scene(60, 45);
        DisplayObject& cells = scene.Place(1, scene.Add(CurvedCells()));
        for (int frame = 0; frame < 14; ++frame) {
            SCOPED_TRACE(frame);
            const int step = frame < 5 ? frame : std::max(5, frame - 4);
            const double turn = step * 0.15;
            cells.matrix = {std::cos(turn), std::sin(turn),         -std::sin(turn),
                            std::cos(turn), 20 * (8 + step * 0.37), 20 * (3 + step * 0.21)};
            cells.colorTransform.mul[1] = step % 3 == 2 ? 0.5 : 1;
            EXPECT_EQ(scene.Render(60, 45, quality).rgba,
                      RenderedFresh(scene, 60, 45, quality).rgba);
        }
    }
}

TEST(RenderFrames, AShapeZoomedSlowlyStaysWithinAFractionOfAPixelOfDrawnAfresh) {
    // Zooming in reuses curves flattened for a nearby scale: never coarser than the tolerance
    // asks, so that both drawings stay within a fifth of a pixel of each other, which moves an
    // edge by at most one sample on each of a pixel's four sample lines.
    Scene scene(60, 45);
    DisplayObject& cells = scene.Place(1, scene.Add(CurvedCells()));
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(frame);
        const double zoom = 0.6 + frame * 0.07;
        cells.matrix = {zoom, 0, 0, zoom, 20 * (30 - 20 * zoom), 20 * (22 - 15 * zoom)};
        const Image drawn = scene.Render(60, 45, Quality::High);
        const Image fresh = RenderedFresh(scene, 60, 45, Quality::High);
        int differ = 0, worst = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i) {
            const int d = std::abs(drawn.rgba[i] - fresh.rgba[i]);
            differ += d > 0;
            worst = std::max(worst, d);
        }
        // Four samples of sixteen, where fills of opposite colours meet.
        EXPECT_LE(worst, 4 * 256 / 16);
        EXPECT_LE(differ, static_cast<int>(drawn.rgba.size() / 20));
    }
}

TEST(RenderFrames, AShapeZoomedTooFarToFlattenWholeIsStillDrawnAsIfAfresh) {
    // Nine thousand bumps along its top: zoomed in on one of them, flattening every curve of
    // the shape would take millions of points, so only the ones in sight are flattened; zoomed
    // out again, the whole shape is flattened once more.
    Shape bumps;
    bumps.fills = {Solid(kRed)};
    bumps.groups.push_back({1, 0});
    constexpr int kBumps = 9000;
    for (int i = 0; i < kBumps; ++i) {
        Edge e;
        e.x0 = i * 20, e.x1 = i * 20 + 20, e.cx = i * 20 + 10, e.cy = -40;
        e.curved = true;
        e.fill1 = 1;
        bumps.edges.push_back(e);
    }
    AddPolygon(bumps, {{kBumps, 0}, {kBumps, 3000}, {0, 3000}, {0, 0}}, 0, 1);
    bumps.edges.resize(bumps.edges.size() - 1);  // the polygon's way back along the bumps
    Scene scene(40, 30);
    DisplayObject& shape = scene.Place(1, scene.Add(bumps));
    // Whole, 36 pixels wide; 500 pixels a twip, the top of the middle bump at (20, 15); and again.
    const Matrix whole{0.004, 0, 0, 0.004, 40, 200};
    const Matrix close{1e4, 0, 0, 1e4, (20 - 90010 * 500.0) * 20, (15 + 20 * 500.0) * 20};
    for (const Matrix& m : {whole, close, whole, close}) {
        shape.matrix = m;
        const Image drawn = scene.Render(40, 30, Quality::High);
        EXPECT_EQ(drawn.rgba, RenderedFresh(scene, 40, 30, Quality::High).rgba);
        if (m == close) {
            EXPECT_EQ(At(drawn, 20, 25), kRed);
            EXPECT_EQ(At(drawn, 20, 5), kWhite);
        }
    }
}

}  // namespace
}  // namespace movie

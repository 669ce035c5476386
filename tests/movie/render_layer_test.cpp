// Blend modes and filters through RenderFrame: objects drawn into a layer of their own and
// brought onto what is beneath them.

#include <gtest/gtest.h>

#include "movie/filter/filters.h"
#include "movie/format/parse.h"
#include "movie/render/layer_blend.h"
#include "movie/format/swf_writer.h"
#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

// A box with its bounds set, as a parsed shape has them: a layer is as large as its object's
// bounds.
Shape Square(double x0, double y0, double x1, double y1, Rgba color) {
    Shape s = Box(x0, y0, x1, y1, color);
    s.bounds = {Tw(x0), Tw(x1), Tw(y0), Tw(y1)};
    s.edgeBounds = s.bounds;
    return s;
}

// A sprite holding one box, placed at depth 2 over a full-stage box of `under` at depth 1.
struct Pair {
    Scene scene{40, 40};
    DisplayObject* sprite = nullptr;

    Pair(Rgba under, Rgba over, uint8_t blendMode) {
        scene.Place(1, scene.Add(Square(0, 0, 40, 40, under)));
        sprite = &scene.Place(2, scene.Add(Sprite{}));
        sprite->blendMode = blendMode;
        scene.Place(1, scene.Add(Square(10, 10, 30, 30, over)), sprite->sprite.get());
    }
};

TEST(RenderLayer, SeparableBlendModesOfTwoOpaqueColours) {
    const Rgba under{200, 100, 50, 255};
    const Rgba over{100, 200, 255, 255};
    struct Case {
        const char* name;
        uint8_t mode;
        Rgba expected;
    };
    const Case cases[] = {
        {"normal", 0, over},
        {"layer", 2, over},
        {"multiply", 3, {78, 78, 50, 255}},
        {"screen", 4, {222, 222, 255, 255}},
        {"lighten", 5, {200, 200, 255, 255}},
        {"darken", 6, {100, 100, 50, 255}},
        {"difference", 7, {100, 100, 205, 255}},
        {"add", 8, {255, 255, 255, 255}},
        {"subtract", 9, {100, 0, 0, 255}},
        {"invert", 10, {55, 155, 205, 255}},
        {"overlay", 13, {255 - 2 * 155 * 55 / 255, 157, 100, 255}},
        {"hardlight", 14, {157, 255 - 2 * 55 * 155 / 255, 255, 255}},
        {"unknown reads as normal", 200, over},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(under, over, c.mode);
        const Image image = pair.scene.Render(40, 40);
        const Rgba got = At(image, 20, 20);
        for (int i = 0; i < 3; ++i) {
            const int want = (&c.expected.r)[i], have = (&got.r)[i];
            EXPECT_NEAR(have, want, 1) << "channel " << i;
        }
        EXPECT_EQ(At(image, 5, 5), under);  // outside the object nothing changes
    }
}

// Alpha and Erase act on the layer of the sprite that holds them; with no layer beneath them
// they have nothing to act on and show nothing.
TEST(RenderLayer, AlphaAndEraseCutTheLayerTheyAreIn) {
    for (const bool layered : {true, false}) {
        for (const uint8_t mode : {uint8_t{11}, uint8_t{12}}) {
            SCOPED_TRACE(std::string(layered ? "in a layer, " : "no layer, ") +
                         (mode == 11 ? "alpha" : "erase"));
            Scene scene(40, 40);
            DisplayObject& group = scene.Place(1, scene.Add(Sprite{}));
            group.blendMode = layered ? 2 : 0;
            scene.Place(1, scene.Add(Square(0, 0, 40, 40, kRed)), group.sprite.get());
            // Opaque over the left half, half transparent over the right.
            scene.Place(2, scene.Add(Square(0, 0, 20, 40, kBlack)), group.sprite.get()).blendMode =
                mode;
            scene.Place(3, scene.Add(Square(20, 0, 40, 40, Rgba{0, 0, 0, 128})), group.sprite.get())
                .blendMode = mode;
            const Image image = scene.Render(40, 40);
            if (!layered) {
                EXPECT_EQ(At(image, 10, 20), kRed);
                EXPECT_EQ(At(image, 30, 20), kRed);
            } else if (mode == 11) {  // alpha keeps the red where the cutter is opaque
                EXPECT_EQ(At(image, 10, 20), kRed);
                EXPECT_NEAR(At(image, 30, 20).g, 127, 1);
            } else {  // erase takes it away there
                EXPECT_EQ(At(image, 10, 20), kWhite);
                EXPECT_NEAR(At(image, 30, 20).g, 128, 1);
            }
        }
    }
}

// Between the pieces of an Alpha object, within its bounds, it paints nothing and cuts nothing.
TEST(RenderLayer, AlphaLeavesWhatItDoesNotPaint) {
    Scene scene(40, 40);
    DisplayObject& group = scene.Place(1, scene.Add(Sprite{}));
    group.blendMode = 2;
    scene.Place(1, scene.Add(Square(0, 0, 40, 40, kRed)), group.sprite.get());
    DisplayObject& cutter = scene.Place(2, scene.Add(Sprite{}), group.sprite.get());
    cutter.blendMode = 11;
    scene.Place(1, scene.Add(Square(0, 0, 10, 40, Rgba{0, 0, 0, 128})), cutter.sprite.get());
    scene.Place(2, scene.Add(Square(30, 0, 40, 40, Rgba{0, 0, 0, 128})), cutter.sprite.get());
    const Image image = scene.Render(40, 40);
    EXPECT_NEAR(At(image, 5, 20).g, 127, 1);
    EXPECT_EQ(At(image, 20, 20), kRed);
    EXPECT_NEAR(At(image, 35, 20).g, 127, 1);
}

std::vector<uint8_t> ListOf(std::vector<Filter> filters) {
    return WriteFilters(filters);
}

// Rows of pixel 15 of a black square (10..20) blurred on white: what is left of white at columns
// 7..11, left of the square's edge.
TEST(RenderLayer, BlurSpreadsASquareByItsBox) {
    struct Case {
        double blur;
        uint8_t passes;
        double scale;                // picture size over stage size
        std::vector<int> whiteLeft;  // at columns 7, 8, 9, 10, 11
    };
    const Case cases[] = {
        {2, 1, 1, {255, 255, 255, 0, 0}},     // an odd box no wider than 2: none
        {4, 1, 1, {255, 255, 170, 85, 0}},    // 3 pixels wide
        {2, 1, 2, {255, 255, 170, 85, 0}},    // 2 stage pixels are 4 in the picture
        {4, 2, 1, {255, 227, 170, 85, 29}},   // twice over: a tent of 5
        {9, 1, 1, {199, 170, 142, 114, 85}},  // 9 wide, fractions dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "blur " << c.blur << " passes " << int(c.passes) << " scale " << c.scale);
        Scene scene(40, 40);
        DisplayObject& square = scene.Place(1, scene.Add(Sprite{}));
        scene.Place(1, scene.Add(Square(10, 10, 20, 20, kBlack)), square.sprite.get());
        const auto list = ListOf({BlurFilter{c.blur, c.blur, c.passes}});
        square.filters = &list;
        const int size = static_cast<int>(40 * c.scale);
        const Image image = scene.Render(size, size);
        const int row = static_cast<int>(15 * c.scale);
        for (int i = 0; i < 5; ++i) {
            const int x = static_cast<int>(10 * c.scale) - 3 + i;
            EXPECT_NEAR(At(image, x, row).r, c.whiteLeft[i], 1) << "column " << x;
        }
    }
}

// A drop shadow sits `distance` along `angle` (in stage pixels, scaled with the view) beneath
// the object; knocked out, the object itself is gone.
TEST(RenderLayer, DropShadowOffsetScalesWithTheView) {
    for (const bool knockout : {false, true}) {
        SCOPED_TRACE(knockout ? "knockout" : "plain");
        Scene scene(40, 40);
        DisplayObject& square = scene.Place(1, scene.Add(Sprite{}));
        scene.Place(1, scene.Add(Square(10, 10, 20, 20, kRed)), square.sprite.get());
        ShadowFilter shadow;
        shadow.color = kBlue;
        shadow.distance = 5;
        shadow.knockout = knockout;
        const auto list = ListOf({shadow});
        square.filters = &list;
        const Image image = scene.Render(80, 80);  // twice the stage
        EXPECT_EQ(At(image, 30, 30), knockout ? kWhite : kRed);
        EXPECT_EQ(At(image, 45, 30), kBlue);  // 10 pixels right of the square's right edge
        EXPECT_EQ(At(image, 50, 30), kWhite);
        EXPECT_EQ(At(image, 25, 30), knockout ? kWhite : kRed);  // left of where it fell
    }
}

// A filtered object's colour transform applies to what its filters made: a black glow on an
// object whose transform adds red comes out red.
TEST(RenderLayer, ColourTransformAppliesAfterFilters) {
    Scene scene(40, 40);
    DisplayObject& square = scene.Place(1, scene.Add(Sprite{}));
    scene.Place(1, scene.Add(Square(10, 10, 20, 20, kBlack)), square.sprite.get());
    square.colorTransform.add[0] = 255;
    ShadowFilter glow;
    glow.kind = ShadowFilter::Kind::Glow;
    glow.color = kBlack;
    glow.blurX = glow.blurY = 9;
    const auto list = ListOf({glow});
    square.filters = &list;
    const Image image = scene.Render(40, 40);
    EXPECT_EQ(At(image, 15, 15), kRed);
    const Rgba halo = At(image, 8, 15);
    EXPECT_EQ(halo.r, 255);
    EXPECT_LT(halo.g, 255);
}

// The filter list goes through PlaceObject3 as the writer writes it and comes back whole.
TEST(RenderLayer, FilterListsRoundTripThroughPlaceObject3) {
    ShadowFilter bevel;
    bevel.kind = ShadowFilter::Kind::GradientBevel;
    bevel.stops = {{0, kWhite}, {128, {0, 0, 0, 0}}, {255, kBlack}};
    bevel.blurX = 6;
    bevel.blurY = 3;
    bevel.angle = 0.5;
    bevel.distance = 4;
    bevel.strength = 2;
    bevel.inner = true;
    bevel.onTop = true;
    bevel.passes = 3;
    ConvolutionFilter conv;
    conv.columns = 3;
    conv.rows = 1;
    conv.matrix = {1, 2, 1};
    conv.divisor = 4;
    PlaceObject place;
    place.depth = 1;
    place.characterId = 1;
    place.blendMode = 3;
    place.filterData = WriteFilters({BlurFilter{3, 4, 2}, bevel, conv, ColorMatrixFilter{}});
    SwfWriter writer;
    writer.PlaceObject3(place).ShowFrame();
    SwfHeader header;
    header.version = 10;
    const auto movie = ParseMovie(writer.Finish(header));
    ASSERT_TRUE(movie.movie);
    ASSERT_EQ(movie.movie->root.frames.size(), 1u);
    const auto& parsed = std::get<PlaceObject>(movie.movie->root.frames[0].displayTags.at(0));
    ASSERT_TRUE(parsed.filterData);
    EXPECT_EQ(parsed.blendMode, 3);
    const auto filters = ParseFilters(*parsed.filterData);
    ASSERT_EQ(filters.size(), 4u);
    const auto& blur = std::get<BlurFilter>(filters[0]);
    EXPECT_EQ(blur.blurY, 4);
    EXPECT_EQ(blur.passes, 2);
    const auto& back = std::get<ShadowFilter>(filters[1]);
    EXPECT_EQ(back.kind, ShadowFilter::Kind::GradientBevel);
    EXPECT_EQ(back.stops.size(), 3u);
    EXPECT_EQ(back.stops[2].color, kBlack);
    EXPECT_NEAR(back.angle, 0.5, 1e-4);
    EXPECT_TRUE(back.inner && back.onTop && !back.knockout && !back.hideObject);
    EXPECT_EQ(back.passes, 3);
    EXPECT_EQ(std::get<ConvolutionFilter>(filters[2]).matrix, conv.matrix);
}

// Lists cut short or naming unknown filters keep what came before; absurd values are held to
// what the authoring tool offers, and drawing with the largest of them ends.
TEST(RenderLayer, HostileFilterListsAreHeld) {
    auto list = WriteFilters({BlurFilter{4, 4, 1}, BlurFilter{4, 4, 1}});
    const std::vector<uint8_t> cut(list.begin(), list.end() - 3);
    EXPECT_EQ(ParseFilters(cut).size(), 1u);
    std::vector<uint8_t> unknown = list;
    unknown[0] = 3;
    unknown.push_back(99);
    EXPECT_EQ(ParseFilters(unknown).size(), 2u);
    EXPECT_TRUE(ParseFilters({}).empty());

    std::vector<uint8_t> huge = WriteFilters({BlurFilter{1, 1, 31}});
    for (int i = 2; i <= 9; ++i) huge[i] = 0x7f;  // blurs near 32767 pixels
    const auto held = ParseFilters(huge);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(std::get<BlurFilter>(held[0]).blurX, 255);

    Scene scene(40, 40);
    DisplayObject& square = scene.Place(1, scene.Add(Sprite{}));
    scene.Place(1, scene.Add(Square(10, 10, 20, 20, kBlack)), square.sprite.get());
    square.filters = &huge;
    const Image image = scene.Render(400, 400);
    // Spread over the whole picture, the square fades to next to nothing.
    EXPECT_GT(At(image, 150, 150).r, 200);
}

// A filtered object with no colour transform comes out of the transform step as it went in:
// every premultiplied colour of every alpha, with its detour through straight colour.
TEST(RenderLayer, NoColourTransformLeavesEveryPixelAsItWas) {
    Image layer(256, 256);
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            uint8_t* px = layer.Pixel(c, a);
            px[0] = static_cast<uint8_t>(std::min(c, a));
            px[1] = static_cast<uint8_t>(a - std::min(c, a));
            px[2] = static_cast<uint8_t>(a / 2);
            px[3] = static_cast<uint8_t>(a);
        }
    }
    const Image before = layer;
    TransformLayer(layer, {0, 0, 256, 256}, ColorTransform{});
    EXPECT_EQ(layer.rgba, before.rgba);
}

}  // namespace
}  // namespace movie

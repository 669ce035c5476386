// Bitmap fills drawn: through the fill's matrix, clipped (edge pixels held beyond the bitmap) or
// repeating, smoothed or not, under a colour transform, and nothing for a missing bitmap.

#include <gtest/gtest.h>

#include <memory>

#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

// A 2 x 2 bitmap: red, green / blue, half-clear white (premultiplied in the file).
std::vector<uint8_t> Quad() {
    return {255, 255, 0, 0, 255, 0, 255, 0, /* row 2 */ 255, 0, 0, 255, 128, 128, 128, 128};
}

constexpr Rgba kGrey{100, 100, 100, 255};

// A 40 x 40 stage on grey with bitmap 1 and `shape` placed as `place` shows it, ready to draw.
std::unique_ptr<MoviePlayer> Stage(const ShapeBuilder& shape, const PlaceObject& place) {
    SwfWriter w;
    w.SetBackgroundColor(kGrey)
        .DefineBitsLossless(1, 5, 2, 2, Quad(), true)
        .DefineShape(2, shape)
        .PlaceObject2(place)
        .ShowFrame();
    SwfHeader header;
    header.stage = {0, 800, 0, 800};
    auto parsed = ParseMovie(w.Finish(header));
    EXPECT_TRUE(parsed.result.ok);
    auto player = std::make_unique<MoviePlayer>();
    player->Load(parsed.movie);
    return player;
}

// The stage with a 40 x 40 square filled by bitmap `bitmapId` under `fill`, each bitmap pixel
// `scale` stage pixels wide, drawn at stage size.
Image Draw(FillKind kind, double scale, Quality quality = Quality::High, uint16_t bitmapId = 1,
           std::optional<ColorTransform> cx = std::nullopt, double offset = 0) {
    ShapeBuilder shape;
    Matrix m;
    m.a = m.d = 20 * scale;  // a bitmap pixel to twips
    m.tx = m.ty = offset * 20;
    shape.Fill1(shape.AddFill(BitmapFill(kind, bitmapId, m))).Rectangle(0, 0, 800, 800);
    PlaceObject place = Place(1, 2);
    place.colorTransform = cx;
    Image image(40, 40);
    Stage(shape, place)->Render(image, {quality});
    return image;
}

Rgba At(const Image& image, int x, int y) {
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
// Half-clear white over grey.
constexpr Rgba kPale{178, 178, 178, 255};

TEST(BitmapRender, UnsmoothedFillShowsEachBitmapPixelAsAScaledBlock) {
    for (FillKind kind : {FillKind::NonSmoothedClippedBitmap, FillKind::NonSmoothedRepeatingBitmap}) {
        const Image image = Draw(kind, 10);
        EXPECT_EQ(At(image, 0, 0), kRed);
        EXPECT_EQ(At(image, 9, 9), kRed);
        EXPECT_EQ(At(image, 10, 0), kGreen);
        EXPECT_EQ(At(image, 5, 15), kBlue);
        EXPECT_EQ(At(image, 15, 15), kPale);
    }
}

TEST(BitmapRender, ClippedFillsHoldTheEdgePixelsAndRepeatingFillsTile) {
    const Image clipped = Draw(FillKind::NonSmoothedClippedBitmap, 10);
    EXPECT_EQ(At(clipped, 35, 5), kGreen);  // right of the bitmap: its right column
    EXPECT_EQ(At(clipped, 5, 35), kBlue);
    EXPECT_EQ(At(clipped, 35, 35), kPale);
    const Image tiled = Draw(FillKind::NonSmoothedRepeatingBitmap, 10);
    EXPECT_EQ(At(tiled, 25, 5), kRed);
    EXPECT_EQ(At(tiled, 35, 25), kGreen);
    EXPECT_EQ(At(tiled, 25, 35), kBlue);
    // A tile shifted left and up by half a tile still lines up with its neighbours.
    const Image shifted = Draw(FillKind::NonSmoothedRepeatingBitmap, 10, Quality::High, 1,
                               std::nullopt, -5);
    EXPECT_EQ(At(shifted, 0, 0), kRed);
    EXPECT_EQ(At(shifted, 5, 0), kGreen);
    EXPECT_EQ(At(shifted, 15, 0), kRed);
}

TEST(BitmapRender, SmoothedFillBlendsBetweenPixelCentresAtEitherQuality) {
    for (Quality quality : {Quality::High, Quality::Low}) {
        const Image smooth = Draw(FillKind::ClippedBitmap, 10, quality);
        // A pixel centre on the bitmap pixel's centre (or past the outer ones): its own colour.
        EXPECT_EQ(At(smooth, 4, 4), kRed);
        EXPECT_EQ(At(smooth, 0, 0), kRed);
        // Just short of half way from the red centre to the green one: nearly an even mix.
        const Rgba between = At(smooth, 9, 4);
        EXPECT_NEAR(between.r, 140, 3);
        EXPECT_NEAR(between.g, 115, 3);
        EXPECT_EQ(between.b, 0);
    }
    // Unsmoothed, the same pixel takes the nearest bitmap pixel whole.
    EXPECT_EQ(At(Draw(FillKind::NonSmoothedClippedBitmap, 10), 9, 4), kRed);
}

TEST(BitmapRender, ColourTransformAppliesToBitmapPixels) {
    ColorTransform cx;
    cx.mul[0] = 0;
    cx.add[2] = 255;  // red gone, blue full
    const Image image = Draw(FillKind::NonSmoothedClippedBitmap, 10, Quality::High, 1, cx);
    EXPECT_EQ(At(image, 0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(image, 10, 0), (Rgba{0, 255, 255, 255}));
}

TEST(BitmapRender, FillOfAMissingBitmapDrawsNothing) {
    const Image image = Draw(FillKind::ClippedBitmap, 10, Quality::High, 77);
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 40; x += 7) EXPECT_EQ(At(image, x, y), kGrey) << x << "," << y;
}

TEST(BitmapRender, AFillPixelDependsOnItsPlaceAloneNotOnHowRowsWereCut) {
    // A smoothed, tilted bitmap at an odd scale (and a repeating radial gradient likewise), laid
    // once over the whole square and once as two halves of two fills of the same paint: apart
    // from the column where the halves meet, every pixel is the same, whether the shape is drawn
    // afresh or from the coverage kept while it stands still.
    const Matrix m{20 * 3.7, 20 * 0.9, -20 * 0.9, 20 * 3.7, 70, 30};
    const Matrix ring{0.011, 0.003, -0.003, 0.011, 300, 410};
    const FillStyle fills[] = {
        BitmapFill(FillKind::RepeatingBitmap, 1, m),
        GradientFill(FillKind::RadialGradient, ring, {{0, kRed}, {255, kBlue}},
                     SpreadMode::Repeat)};
    for (const FillStyle& fill : fills) {
        SCOPED_TRACE(static_cast<int>(fill.kind));
        const auto render = [&](bool halves) {
            ShapeBuilder shape;
            const uint32_t left = shape.AddFill(fill);
            const uint32_t right = shape.AddFill(fill);
            if (halves) {
                shape.Fill1(left).Rectangle(0, 0, 270, 800);
                shape.Fill1(right).Rectangle(270, 0, 530, 800);
            } else {
                shape.Fill1(left).Rectangle(0, 0, 800, 800);
            }
            const auto player = Stage(shape, Place(1, 2));
            std::vector<Image> frames;
            for (int i = 0; i < 5; ++i) {
                frames.emplace_back(40, 40);
                player->Render(frames.back(), {Quality::High});
            }
            return frames;
        };
        const std::vector<Image> whole = render(false), halves = render(true);
        for (size_t i = 1; i < whole.size(); ++i) {
            EXPECT_EQ(whole[i].rgba, whole[0].rgba) << "frame " << i;
            EXPECT_EQ(halves[i].rgba, halves[0].rgba) << "frame " << i;
        }
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (x == 13) continue;  // shared by the halves
                ASSERT_EQ(At(halves[0], x, y), At(whole[0], x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace movie

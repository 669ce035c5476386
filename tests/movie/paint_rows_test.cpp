// The loops that lay many pixels a step, held to the one-pixel rules they stand for: rows of
// colour laid over a picture, layers laid over what is beneath them, colour held to alpha, and
// bitmap fills read in runs, smoothed or not, under colour transforms.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "movie/paint/paint.h"
#include "movie/paint/pixel_rows.h"

namespace movie {
namespace {

// A premultiplied colour of random channels no brighter than its alpha, opaque or clear one
// time in four each.
PremultipliedColor RandomColor(std::mt19937& random) {
    const uint32_t kind = random() % 4;
    const uint8_t a = kind == 0 ? 255 : kind == 1 ? 0 : static_cast<uint8_t>(random());
    const auto channel = [&] { return static_cast<uint8_t>(a == 0 ? 0 : random() % (a + 1u)); };
    return {channel(), channel(), channel(), a};
}

// Lengths around the steps of four, at starts off any alignment.
constexpr int kLengths[] = {0, 1, 3, 4, 5, 8, 15, 16, 17, 33};

TEST(PixelRows, OverRowLaysEachColourAsOverDoes) {
    std::mt19937 random(11);
    for (const int length : kLengths) {
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE(testing::Message() << "length " << length << " from " << start);
            std::vector<PremultipliedColor> colors(static_cast<size_t>(length) + 3);
            for (auto& c : colors) c = RandomColor(random);
            // Runs of opaque and of clear colours take a way of their own.
            if (length >= 8) {
                for (int i = 0; i < 4; ++i) colors[start + i] = {9, 8, 7, 255};
                for (int i = 4; i < 8; ++i) colors[start + i] = {0, 0, 0, 0};
            }
            std::vector<uint8_t> under(4 * (static_cast<size_t>(length) + 4));
            for (uint8_t& b : under) b = static_cast<uint8_t>(random());
            std::vector<uint8_t> expected = under;
            for (int i = 0; i < length; ++i)
                Over(&expected[4 * (start + i)], colors[start + i], 255);
            OverRow(colors.data() + start, under.data() + 4 * start, length);
            ASSERT_EQ(under, expected);
        }
    }
}

TEST(PixelRows, LayersHoldEachChannelAndPassOverClearPixels) {
    std::mt19937 random(12);
    for (const int length : kLengths) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        // Filters may leave a layer's colour brighter than its alpha: the sums then stop at 255.
        std::vector<uint8_t> layer(4 * (static_cast<size_t>(length) + 1));
        for (size_t i = 0; i + 3 < layer.size(); i += 4) {
            const PremultipliedColor c = RandomColor(random);
            const bool bright = random() % 3 == 0;
            layer[i] = bright ? static_cast<uint8_t>(random()) : c.r;
            layer[i + 1] = c.g, layer[i + 2] = c.b, layer[i + 3] = c.a;
        }
        std::vector<uint8_t> under(layer.size());
        for (uint8_t& b : under) b = static_cast<uint8_t>(random());
        std::vector<uint8_t> expected = under;
        for (int i = 0; i < length; ++i) {
            const uint8_t* s = &layer[4 * (1 + i)];
            uint8_t* d = &expected[4 * (1 + i)];
            if (s[3] == 0) continue;
            for (int c = 0; c < 4; ++c) {
                d[c] = static_cast<uint8_t>(
                    std::min<uint32_t>(255, s[c] + MulDiv255(d[c], 255 - s[3])));
            }
        }
        OverRowHeld(layer.data() + 4, under.data() + 4, length);
        ASSERT_EQ(under, expected);

        std::vector<uint8_t> held = layer;
        for (int i = 0; i < length; ++i) {
            uint8_t* p = &layer[4 * (1 + i)];
            for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
        }
        HoldToAlpha(held.data() + 4, length);
        ASSERT_EQ(held, layer);
    }
}

// The rule a mask's layer is laid by, pixel by pixel: the layer's colour faded by the coverage,
// over what is beneath by what the faded alpha leaves, held at 255.
TEST(PixelRows, MaskedLayersFadeByTheirCoverage) {
    std::mt19937 random(15);
    const auto fade = [](uint32_t v, uint32_t by) {
        return (v * by + 128 + ((v * by + 128) >> 8)) >> 8;
    };
    for (const int length : kLengths) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        const size_t n = static_cast<size_t>(length) + 1;
        std::vector<uint8_t> layer(4 * n), cover(n), under(4 * n);
        for (size_t i = 0; i < n; ++i) {
            const PremultipliedColor c = RandomColor(random);
            layer[4 * i] = c.r, layer[4 * i + 1] = c.g, layer[4 * i + 2] = c.b,
                      layer[4 * i + 3] = c.a;
            // Uncovered, covered whole and between, in runs long enough to be passed over whole.
            const uint32_t kind = (i / 4 + random() % 2) % 3;
            cover[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(random());
        }
        for (uint8_t& b : under) b = static_cast<uint8_t>(random());
        std::vector<uint8_t> expected = under;
        for (int i = 1; i <= length; ++i) {
            const uint8_t* s = &layer[4 * i];
            uint8_t* d = &expected[4 * i];
            const uint32_t m = cover[i];
            if (m == 0 || s[3] == 0) continue;
            const uint32_t a = fade(s[3], m);
            for (int c = 0; c < 4; ++c) {
                const uint32_t own = c == 3 ? a : fade(s[c], m);
                d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, own + fade(d[c], 255 - a)));
            }
        }
        MaskedOverRow(layer.data() + 4, cover.data() + 1, under.data() + 4, length);
        ASSERT_EQ(under, expected);
    }
}

// A w x h bitmap of random premultiplied pixels.
Bitmap RandomBitmap(int w, int h, std::mt19937& random) {
    Bitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    for (int i = 0; i < w * h; ++i) {
        const PremultipliedColor c = RandomColor(random);
        pixels->insert(pixels->end(), {c.r, c.g, c.b, c.a});
    }
    bitmap.pixels = pixels;
    return bitmap;
}

// Colour transforms as movies give them: a fade, a tint with an offset, darkening below zero,
// brightening past one, and all alpha taken away.
std::vector<ColorTransform> Transforms() {
    std::vector<ColorTransform> all(6);
    all[1].mul[3] = 0.5;
    all[2].mul[0] = 0.75, all[2].mul[2] = 0.25, all[2].add[0] = 40, all[2].add[1] = 12;
    all[2].mul[3] = 0.8125;
    all[3].add[0] = all[3].add[1] = all[3].add[2] = -60, all[3].add[3] = -20;
    all[4].mul[0] = all[4].mul[1] = 1.5, all[4].add[3] = 30;
    all[5].mul[3] = 0;
    return all;
}

// Every colour a bitmap holds, read nearest under each transform: the straight colour
// transformed channel by channel and premultiplied again, as a transform acts on any colour.
TEST(BitmapSpans, TransformsActOnEachPixelsStraightColour) {
    std::mt19937 random(13);
    const Bitmap bitmap = RandomBitmap(64, 16, random);
    FillStyle style;
    style.kind = FillKind::NonSmoothedClippedBitmap;
    for (const ColorTransform& t : Transforms()) {
        Paint paint;
        ASSERT_TRUE(MakeBitmapPaint(style, &bitmap, Matrix{}, t, paint, true));
        for (int y = 0; y < bitmap.height; ++y) {
            PremultipliedColor row[64];
            ShadeSpan(paint, 0, y, bitmap.width, row);
            for (int x = 0; x < bitmap.width; ++x) {
                const uint8_t* p =
                    &(*bitmap.pixels)[(static_cast<size_t>(y) * bitmap.width + x) * 4];
                Rgba straight{0, 0, 0, p[3]};
                if (p[3] != 0) {
                    for (int c = 0; c < 3; ++c) {
                        const uint8_t v =
                            static_cast<uint8_t>(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
                        (c == 0 ? straight.r : c == 1 ? straight.g : straight.b) = v;
                    }
                }
                const PremultipliedColor want = Premultiplied(Transformed(straight, t));
                const PremultipliedColor got = row[x];
                ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b &&
                            got.a == want.a)
                    << "pixel " << x << "," << y;
            }
        }
    }
}

// Runs that stay within the bitmap are read without folding at its edges. A repeating fill
// moved by whole bitmaps shows the same pixels, read the folding way: both must agree, smoothed
// or not, magnified, shrunk and turned, for spans of any start and length.
TEST(BitmapSpans, RunsWithinTheBitmapReadAsFoldedOnes) {
    std::mt19937 random(14);
    const Bitmap bitmap = RandomBitmap(37, 29, random);
    // Fill matrices whose inverses and positions are exact in binary fractions, so that moving
    // the fill by whole bitmaps moves every position exactly.
    const Matrix matrices[] = {{2, 0, 0, 2, 3, 5},
                               {0.5, 0, 0, 0.5, 0.25, 0.75},
                               {0.25, 0, 0, 0.25, 0, 0},
                               {0.5, 0.5, -0.5, 0.5, 20, 2}};
    const struct {
        int x, length;
    } spans[] = {{0, 1}, {3, 13}, {15, 2}, {16, 16}, {7, 40}, {1, 150}};
    for (const bool smooth : {false, true}) {
        for (const Matrix& fill : matrices) {
            for (const ColorTransform& t : {ColorTransform{}, Transforms()[2]}) {
                FillStyle style;
                style.kind =
                    smooth ? FillKind::RepeatingBitmap : FillKind::NonSmoothedRepeatingBitmap;
                style.matrix = fill;
                Paint paint;
                ASSERT_TRUE(MakeBitmapPaint(style, &bitmap, Matrix{}, t, paint, true));
                Paint moved = paint;
                moved.mapping.u0 += 3 * bitmap.width;
                moved.mapping.v0 -= 2 * bitmap.height;
                for (const auto& span : spans) {
                    for (const int y : {0, 9, 28}) {
                        SCOPED_TRACE(testing::Message()
                                     << "smooth " << smooth << " matrix " << fill.a << "," << fill.b
                                     << " span " << span.x << "+" << span.length << " row " << y);
                        std::vector<PremultipliedColor> inside(span.length), folded(span.length);
                        ShadeSpan(paint, span.x, y, span.length, inside.data());
                        ShadeSpan(moved, span.x, y, span.length, folded.data());
                        for (int i = 0; i < span.length; ++i) {
                            ASSERT_TRUE(inside[i].r == folded[i].r && inside[i].g == folded[i].g &&
                                        inside[i].b == folded[i].b && inside[i].a == folded[i].a)
                                << "pixel " << i;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace movie

#pragma once
// What a fill puts on the pixels a span covers: a solid colour or a gradient, composited
// source-over with premultiplied alpha onto RGBA rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "movie/model.h"

namespace movie {

struct PremultipliedColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The colour a transform makes of `color`, straight alpha.
Rgba Transformed(Rgba color, const ColorTransform& transform);
PremultipliedColor Premultiplied(Rgba color);

// (x, y) of a device pixel's centre to the fill's own space: for linear gradients u runs 0..1
// across the gradient square; for radial ones (u, v) is 1 away from the centre on the circle.
struct PixelMapping {
    double ux = 1, uy = 0, u0 = 0;  // u = ux * x + uy * y + u0
    double vx = 0, vy = 1, v0 = 0;  // v = vx * x + vy * y + v0
};

struct Paint {
    // What shading any pixel reads comes first, so that it shares a cache line or two: a frame
    // of detailed art shades from thousands of paints, each met a few pixels at a time.
    enum class Kind : uint8_t { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };
    Kind kind = Kind::Solid;
    PremultipliedColor color;  // solid paints
    SpreadMode spread = SpreadMode::Pad;
    bool antiAliased = false;  // gradients are read as the anti-aliased renderer reads them
    bool plainColors = true;   // the colour transform changes nothing
    // Bitmaps: `mapping` gives (u, v) in the bitmap's pixels; repeated or held at its edge
    // pixels beyond it, sampled between pixels (smooth) or from the nearest one.
    bool repeat = false;
    bool smooth = false;
    PixelMapping mapping;
    double focal = 0;  // focal point on the u axis, -1..1
    const Bitmap* bitmap = nullptr;
    std::array<bool, 256> jumps;  // no blending from entry i to i + 1
    // Gradients: the colour of each step of the ramp. Bitmaps under a colour transform: what
    // the transform makes of each straight value of each channel, red of ramp[v].r and so on.
    std::array<PremultipliedColor, 256> ramp;
    ColorTransform colors;
    // Bitmaps under a colour transform: what it makes of each value of an opaque pixel's red,
    // green and blue, premultiplied by what it makes of the opaque alpha; photographs are
    // mostly opaque pixels.
    std::array<std::array<uint8_t, 256>, 3> opaque;
};

// Prepares `paint` for `style` drawn with `toDevice` (the fill's shape space to device pixels)
// and `transform`, for the anti-aliased renderer or the pixel-centre one. Returns false when the
// style paints nothing (bitmaps, for now, and gradients without stops).
bool MakePaint(const FillStyle& style, const Matrix& toDevice, const ColorTransform& transform,
               Paint& paint, bool antiAliased = false);
// Places a gradient `paint` that MakePaint made for `style` under another matrix: its ramp
// stays, so a gradient that only moves is not built again.
void PlacePaint(const FillStyle& style, const Matrix& toDevice, Paint& paint);
bool IsGradient(FillKind kind);
bool IsBitmap(FillKind kind);
// Prepares `paint` for a bitmap fill `style` showing `bitmap` (null or without pixels: false,
// nothing is drawn). Smoothing follows the fill's kind at either quality.
bool MakeBitmapPaint(const FillStyle& style, const Bitmap* bitmap, const Matrix& toDevice,
                     const ColorTransform& transform, Paint& paint, bool antiAliased);
void MakeSolidPaint(Rgba color, const ColorTransform& transform, Paint& paint);

// Premultiplied R, G, B and A of one pixel summed over the regions that share it, in four
// 16-bit lanes of one word, R in the lowest: one addition sums all four.
using PixelSum = uint64_t;

// Where AddSpan puts a span's paint, each pointer at the span's first pixel.
struct SpanOutput {
    PixelSum* sums = nullptr;       // a pixel each
    uint8_t* pixels = nullptr;      // the picture's RGBA; none when building a mask
    const uint8_t* clip = nullptr;  // coverage of the masks in force, or none
};

// Lays the paint of `length` pixels of row `y` from column `x`, each weighted by its coverage
// 0..255, or covered whole when `coverage` is null. Regions that split a pixel between them add
// up in the sums before the pixel is composited once (CompositeSums); pixels covered whole are
// composited at once.
void AddSpan(const Paint& paint, int x, int y, int length, const uint8_t* coverage,
             const SpanOutput& out);

// The colour `paint` gives each of `length` pixels of row `y` from column `x`: what AddSpan
// lays, worked out once so that it can be laid again (AddShadedSpan) while nothing changes.
void ShadeSpan(const Paint& paint, int x, int y, int length, PremultipliedColor* colors);
// ShadeSpan of a bitmap paint as if it had no colour transform, and the paint's transform
// applied to colours so shaded: together, ShadeSpan. Other paints shade as ShadeSpan does.
void ShadeSpanUntransformed(const Paint& paint, int x, int y, int length,
                            PremultipliedColor* colors);
void TransformShades(const Paint& paint, PremultipliedColor* colors, int length);
// ShadeSpan of the one pixel (x, y).
PremultipliedColor ShadePixel(const Paint& paint, int x, int y);
// AddSpan with each pixel's colour given.
void AddShadedSpan(const PremultipliedColor* colors, int length, const uint8_t* coverage,
                   const SpanOutput& out);

// AddSpan for a solid colour alone.
void AddSolidSpan(PremultipliedColor color, int length, const uint8_t* coverage,
                  const SpanOutput& out);

// Composites `length` pixels of summed paint source-over onto `pixels` (RGBA), weighted by the
// mask coverage `clip` when there is one, and clears the sums.
void CompositeSums(PixelSum* sums, uint8_t* pixels, int length, const uint8_t* clip);

// The same for one pixel of a mask's coverage.
void MergeSharedIntoMask(const uint8_t* coverage, int count, uint8_t* mask, const uint8_t* clip);

// Merges the summed alpha of `length` pixels into mask coverage `mask` as a union, weighted by
// `clip` when there is one, and clears the sums.
void MergeSumsIntoMask(PixelSum* sums, uint8_t* mask, int length, const uint8_t* clip);

// Merges `length` pixels covered whole into mask coverage `mask`, weighted by `clip` when there
// is one, as MergeSumsIntoMask would merge them one region's paint at a time.
void MergeWholeIntoMask(uint8_t* mask, int length, const uint8_t* clip);

// The four bytes of the RGBA pixel (r, g, b, a) as one word, in the order they lie in a row.
inline uint32_t PixelWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Sets `count` RGBA pixels to `word` (see PixelWord).
inline void FillPixels(uint8_t* pixels, size_t count, uint32_t word) {
    // Four pixels a store, then two, then one: rows of one colour are most of what a frame
    // writes, a few pixels to a few dozen at a time. Both halves of `pair` are the pixel, which
    // makes it the same in either byte order.
    const uint64_t pair = word | uint64_t{word} << 32;
    const uint64_t quad[2] = {pair, pair};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(pixels + 4 * i, quad, 16);
    if (i + 2 <= count) {
        std::memcpy(pixels + 4 * i, &pair, 8);
        i += 2;
    }
    if (i < count) std::memcpy(pixels + 4 * i, &word, 4);
}

// Sets `count` RGBA pixels to the opaque colour (r, g, b).
inline void FillOpaque(uint8_t* pixels, size_t count, uint8_t r, uint8_t g, uint8_t b) {
    FillPixels(pixels, count, PixelWord(r, g, b, 255));
}

// a * b / 255, rounded.
inline uint32_t MulDiv255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Source-over of a premultiplied colour weighted by `weight` onto one RGBA pixel.
inline void Over(uint8_t* pixel, PremultipliedColor c, uint32_t weight) {
    uint32_t r = c.r, g = c.g, b = c.b, a = c.a;
    if (weight != 255) {
        r = MulDiv255(r, weight);
        g = MulDiv255(g, weight);
        b = MulDiv255(b, weight);
        a = MulDiv255(a, weight);
    }
    if (a == 255) {
        pixel[0] = static_cast<uint8_t>(r);
        pixel[1] = static_cast<uint8_t>(g);
        pixel[2] = static_cast<uint8_t>(b);
        pixel[3] = 255;
        return;
    }
    if (a == 0) return;
    const uint32_t keep = 255 - a;
    pixel[0] = static_cast<uint8_t>(r + MulDiv255(pixel[0], keep));
    pixel[1] = static_cast<uint8_t>(g + MulDiv255(pixel[1], keep));
    pixel[2] = static_cast<uint8_t>(b + MulDiv255(pixel[2], keep));
    pixel[3] = static_cast<uint8_t>(a + MulDiv255(pixel[3], keep));
}

inline PixelSum Lanes(PremultipliedColor c) {
    return PixelSum{c.r} | PixelSum{c.g} << 16 | PixelSum{c.b} << 32 | PixelSum{c.a} << 48;
}

// MulDiv255 in each lane at once: a lane never holds more than 255 * 255 + 255 on the way, so
// nothing carries into its neighbour.
inline PixelSum MulDiv255Lanes(PixelSum lanes, uint32_t by) {
    constexpr PixelSum kLow = 0x00ff00ff00ff00ffULL;
    const PixelSum t = lanes * by + 0x0080008000800080ULL;
    return ((t + ((t >> 8) & kLow)) >> 8) & kLow;
}

// Summed paint `sum` (not zero) source-over onto one pixel, weighted by `clip` when not null.
inline void CompositeSum(PixelSum sum, uint8_t* pixel, const uint8_t* clip) {
    // Rounding may push a fully shared pixel a step past opaque.
    const uint32_t a = std::min<uint32_t>(static_cast<uint32_t>(sum >> 48), 255);
    const PremultipliedColor c{
        static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>(sum & 0xffff), a)),
        static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>((sum >> 16) & 0xffff), a)),
        static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>((sum >> 32) & 0xffff), a)),
        static_cast<uint8_t>(a)};
    Over(pixel, c, clip ? *clip : 255);
}

// One pixel that `count` regions share, each with its colour and its coverage 1..255: laid and
// composited as AddSpan and CompositeSums would lay it, weighted by `clip` when not null. Inline:
// detailed art shares tens of thousands of pixels a frame, a few regions each.
inline void CompositeShared(const PremultipliedColor* colors, const uint8_t* coverage, int count,
                            uint8_t* pixel, const uint8_t* clip) {
    PixelSum sum = 0;
    for (int i = 0; i < count; ++i) {
        // All of the pixel: the only share there is.
        if (coverage[i] == 255) {
            Over(pixel, colors[i], clip ? *clip : 255);
            return;
        }
        sum += MulDiv255Lanes(Lanes(colors[i]), coverage[i]);
    }
    if (sum != 0) CompositeSum(sum, pixel, clip);
}

}  // namespace movie

#include "movie/paint/paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "movie/paint/bitmap_samples.h"
#include "movie/paint/gradient.h"
#include "movie/paint/pixel_rows.h"
#include "movie/transform.h"

namespace movie {

namespace {

// A focal point on the circle itself would squeeze the whole ramp into it; the reference renders
// hold it this far inside, and no closer.
constexpr double kFocalLimit = 0.98;

// The multiply term is a fraction in 256ths: a channel times the term, divided by 256, keeps the
// whole part of the product and drops what lies below it before the add term is added.
uint8_t TransformChannel(uint8_t value, double mul, double add) {
    const double v = value * mul + add;
    if (!(v > 0)) return 0;                           // also NaN
    return static_cast<uint8_t>(std::min(v, 255.0));  // above zero, the cast drops the fraction
}

// device <- gradient space, inverted; false when it collapses the gradient square.
bool Invert(const Matrix& m, Matrix& inverse) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    inverse.a = m.d / det;
    inverse.b = -m.b / det;
    inverse.c = -m.c / det;
    inverse.d = m.a / det;
    inverse.tx = -(inverse.a * m.tx + inverse.c * m.ty);
    inverse.ty = -(inverse.b * m.tx + inverse.d * m.ty);
    return std::isfinite(inverse.tx) && std::isfinite(inverse.ty);
}

// `length` pixels covered whole by one colour: with nothing to fade it, an opaque colour
// simply replaces what is there.
void DepositWhole(const SpanOutput& out, int length, PremultipliedColor c) {
    if (!out.pixels) {
        const PixelSum lanes = Lanes(c);
        for (int i = 0; i < length; ++i) out.sums[i] += lanes;
        return;
    }
    if (out.clip) {
        for (int i = 0; i < length; ++i) Over(out.pixels + 4 * i, c, out.clip[i]);
        return;
    }
    if (c.a == 0) return;
    if (c.a == 255) {
        FillOpaque(out.pixels, static_cast<size_t>(length), c.r, c.g, c.b);
        return;
    }
    const uint32_t keep = 255 - c.a;
    for (uint8_t* pixel = out.pixels; pixel < out.pixels + 4 * length; pixel += 4) {
        pixel[0] = static_cast<uint8_t>(c.r + MulDiv255(pixel[0], keep));
        pixel[1] = static_cast<uint8_t>(c.g + MulDiv255(pixel[1], keep));
        pixel[2] = static_cast<uint8_t>(c.b + MulDiv255(pixel[2], keep));
        pixel[3] = static_cast<uint8_t>(c.a + MulDiv255(pixel[3], keep));
    }
}

// A pixel the region covers whole is the region's alone and goes straight onto the picture;
// one it covers in part is summed with its neighbours' shares first.
inline void Deposit(const SpanOutput& out, int i, PremultipliedColor c, uint32_t coverage) {
    if (coverage == 255 && out.pixels) {
        Over(out.pixels + 4 * i, c, out.clip ? out.clip[i] : 255);
        return;
    }
    out.sums[i] += MulDiv255Lanes(Lanes(c), coverage);
}

// Distance along the ray from the focal point through (u, v) to the unit circle, as a fraction:
// 0 at the focal point, 1 on the circle.
inline double FocalPosition(double u, double v, double focal) {
    const double dx = u - focal, dy = v;
    const double dd = dx * dx + dy * dy;
    if (dd == 0) return 0;
    const double fd = focal * dx;
    const double denominator = -fd + std::sqrt(fd * fd + dd * (1 - focal * focal));
    return denominator > 0 ? dd / denominator : 1;
}

// `weight` of 256 parts of `second`, the rest of `first`, rounded.
inline PremultipliedColor Blend(PremultipliedColor first, PremultipliedColor second,
                                uint32_t weight) {
    if (weight == 0) return first;
    const uint32_t keep = 256 - weight;
    auto mix = [&](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>((a * keep + b * weight + 128) >> 8);
    };
    return {mix(first.r, second.r), mix(first.g, second.g), mix(first.b, second.b),
            mix(first.a, second.a)};
}

// Fills work out a pixel's place in the fill at every this many columns, and step between.
constexpr int kAnchorEvery = 16;
static_assert((kAnchorEvery & (kAnchorEvery - 1)) == 0);
// The column at or left of `column` where positions are worked out afresh.
inline int AnchorOf(int column) {
    return column & ~(kAnchorEvery - 1);
}

// The colour a gradient's ramp gives position t of its axis.
inline PremultipliedColor RampAt(const Paint& paint, double t) {
    const RampSpot spot = LocateOnRamp(t, paint.spread, paint.antiAliased);
    return paint.jumps[spot.first]
               ? paint.ramp[spot.weight < 128 ? spot.first : spot.second]
               : Blend(paint.ramp[spot.first], paint.ramp[spot.second], spot.weight);
}

// Calls take(i, colour) for each of `length` pixels of row `y` from column `x`.
template <class Position, class Take>
void ShadeEach(const Paint& paint, int x, int y, int length, Position position, Take take) {
    const PixelMapping& m = paint.mapping;
    const double py = y + 0.5;
    // Worked out afresh at every sixteenth column and moved on from there to the columns up to
    // the next: a pixel's colour depends on its column alone, never on where the row was cut
    // into spans, and no pixel waits for the one before it.
    for (int i = 0; i < length;) {
        const int column = x + i;
        const int anchor = AnchorOf(column);
        const double px = anchor + 0.5;
        const double uAnchor = m.ux * px + m.uy * py + m.u0;
        const double vAnchor = m.vx * px + m.vy * py + m.v0;
        // Columns past the anchor counted in a double: exact, and no conversion a pixel.
        double k = column - anchor;
        for (const int end = std::min(length, i + anchor + kAnchorEvery - column); i < end;
             ++i, k += 1) {
            take(i, RampAt(paint, position(uAnchor + k * m.ux, vAnchor + k * m.vx)));
        }
    }
}

// A pixel index past either end of `n` pixels: wrapped round for a repeating fill, else the
// edge pixel.
inline int Fold(int64_t i, int n, bool repeat) {
    if (static_cast<uint64_t>(i) < static_cast<uint64_t>(n)) return static_cast<int>(i);
    if (repeat) {
        const int64_t r = i % n;
        return static_cast<int>(r < 0 ? r + n : r);
    }
    return i < 0 ? 0 : n - 1;
}

// Bitmap positions are stepped in 1/65536ths of a pixel. Far past any bitmap the position is
// held where an int64 cannot overflow in the steps of one span; folding is exact there.
constexpr double kFixedOne = 65536;
inline int64_t Fixed(double v) {
    constexpr double kFar = double(int64_t{1} << 46);
    if (!(v > -kFar)) return -(int64_t{1} << 46);  // also NaN
    if (v > kFar) return int64_t{1} << 46;
    // Floor by truncation, stepped down below zero: no library call for every pixel.
    const double scaled = v * kFixedOne;
    const auto whole = static_cast<int64_t>(scaled);
    return scaled < static_cast<double>(whole) ? whole - 1 : whole;
}

// The straight value of premultiplied channel c at alpha a, for every a and c: [a][c]. Zero
// alpha leaves no colour to recover.
using StraightTable = std::array<std::array<uint8_t, 256>, 256>;
const StraightTable& Straightened() {
    static const StraightTable table = [] {
        StraightTable t{};
        for (uint32_t a = 1; a < 256; ++a) {
            for (uint32_t c = 0; c < 256; ++c) {
                t[a][c] = static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
            }
        }
        return t;
    }();
    return table;
}

// What a bitmap paint's colour transform makes of the premultiplied colour `c`: taken to
// straight colour, transformed, and premultiplied again, through the tables MakeBitmapPaint
// worked out.
inline PremultipliedColor TransformedByTables(PremultipliedColor c, const Paint& paint,
                                              const StraightTable& straight) {
    if (c.a == 255) {
        return {paint.opaque[0][c.r], paint.opaque[1][c.g], paint.opaque[2][c.b],
                paint.ramp[255].a};
    }
    const std::array<uint8_t, 256>& row = straight[c.a];
    const uint32_t a = paint.ramp[c.a].a;
    return {static_cast<uint8_t>(MulDiv255(paint.ramp[row[c.r]].r, a)),
            static_cast<uint8_t>(MulDiv255(paint.ramp[row[c.g]].g, a)),
            static_cast<uint8_t>(MulDiv255(paint.ramp[row[c.b]].b, a)), static_cast<uint8_t>(a)};
}

// The bitmap's colour for each of `length` pixels of row `y` from column `x`, into `colors`.
void ShadeBitmapSpan(const Paint& paint, int x, int y, int length, PremultipliedColor* colors,
                     bool transformed) {
    const Bitmap& bitmap = *paint.bitmap;
    const int w = bitmap.width, h = bitmap.height;
    const uint8_t* pixels = bitmap.pixels->data();
    const PixelMapping& m = paint.mapping;
    const StraightTable& straight = Straightened();
    const double py = y + 0.5;
    // Smoothing samples between the centres of the four nearest pixels.
    const double shift = paint.smooth ? 0.5 : 0;
    const auto at = [&](int col, int row) {
        return pixels + (static_cast<size_t>(row) * w + col) * 4;
    };
    // Positions are worked out afresh at every sixteenth column and stepped in between, from
    // the sixteenth at or left of a span's start: a pixel's position depends on its column alone,
    // never on where the row was cut into spans, and costs a conversion only now and then.
    // Steps too large to add up safely are pinned; such a fill shows one pixel a span anyway.
    const int64_t du = Fixed(std::clamp(m.ux, -65536.0, 65536.0));
    const int64_t dv = Fixed(std::clamp(m.vx, -65536.0, 65536.0));
    // The pixels read lie this far right of and below a position's own.
    const int64_t reach = paint.smooth ? 1 : 0;
    for (int i = 0; i < length;) {
        const int column = x + i;
        const int anchor = AnchorOf(column);
        const double px = anchor + 0.5;
        int64_t u = Fixed(m.ux * px + m.uy * py + m.u0 - shift) + (column - anchor) * du;
        int64_t v = Fixed(m.vx * px + m.vy * py + m.v0 - shift) + (column - anchor) * dv;
        const int end = std::min(length, i + anchor + kAnchorEvery - column);
        PremultipliedColor* out = colors + i;
        // Positions move in a straight line, so the run's ends bound all of them: a run that
        // stays within the bitmap needs no folding at its edges.
        const int64_t lastU = u + (end - 1 - i) * du, lastV = v + (end - 1 - i) * dv;
        if (std::min(u, lastU) >= 0 && (std::max(u, lastU) >> 16) + reach < w &&
            std::min(v, lastV) >= 0 && (std::max(v, lastV) >> 16) + reach < h) {
            if (paint.smooth) {
                SampleSmoothRun(pixels, w, u, v, du, dv, end - i, out);
            } else {
                SampleNearestRun(pixels, w, u, v, du, dv, end - i, out);
            }
        } else {
            for (int k = 0; k < end - i; ++k, u += du, v += dv) {
                const int64_t ui = u >> 16, vi = v >> 16;
                uint32_t word;
                if (!paint.smooth) {
                    std::memcpy(&word, at(Fold(ui, w, paint.repeat), Fold(vi, h, paint.repeat)), 4);
                } else {
                    const int xa = Fold(ui, w, paint.repeat), xb = Fold(ui + 1, w, paint.repeat);
                    const int ya = Fold(vi, h, paint.repeat), yb = Fold(vi + 1, h, paint.repeat);
                    word = SmoothWord(at(xa, ya), at(xb, ya), at(xa, yb), at(xb, yb),
                                      static_cast<uint32_t>(u >> 8) & 0xff,
                                      static_cast<uint32_t>(v >> 8) & 0xff);
                }
                out[k] = ColorOfWord(word);
            }
        }
        if (transformed && !paint.plainColors) {
            for (PremultipliedColor* c = out; c < colors + end; ++c) {
                *c = TransformedByTables(*c, paint, straight);
            }
        }
        i = end;
    }
}

template <class Take>
void ShadeGradientEach(const Paint& paint, int x, int y, int length, Take take) {
    switch (paint.kind) {
        case Paint::Kind::Bitmap:
            break;
        case Paint::Kind::Solid:
            for (int i = 0; i < length; ++i) take(i, paint.color);
            break;
        case Paint::Kind::LinearGradient:
            ShadeEach(
                paint, x, y, length, [](double u, double) { return u; }, take);
            break;
        case Paint::Kind::RadialGradient:
            ShadeEach(
                paint, x, y, length, [](double u, double v) { return std::sqrt(u * u + v * v); },
                take);
            break;
        case Paint::Kind::FocalGradient:
            ShadeEach(
                paint, x, y, length,
                [focal = paint.focal](double u, double v) { return FocalPosition(u, v, focal); },
                take);
            break;
    }
}

}  // namespace

Rgba Transformed(Rgba color, const ColorTransform& t) {
    return {TransformChannel(color.r, t.mul[0], t.add[0]),
            TransformChannel(color.g, t.mul[1], t.add[1]),
            TransformChannel(color.b, t.mul[2], t.add[2]),
            TransformChannel(color.a, t.mul[3], t.add[3])};
}

PremultipliedColor Premultiplied(Rgba c) {
    return {static_cast<uint8_t>(MulDiv255(c.r, c.a)), static_cast<uint8_t>(MulDiv255(c.g, c.a)),
            static_cast<uint8_t>(MulDiv255(c.b, c.a)), c.a};
}

void MakeSolidPaint(Rgba color, const ColorTransform& transform, Paint& paint) {
    paint.kind = Paint::Kind::Solid;
    paint.color = Premultiplied(Transformed(color, transform));
}

bool MakePaint(const FillStyle& style, const Matrix& toDevice, const ColorTransform& transform,
               Paint& paint, bool antiAliased) {
    switch (style.kind) {
        case FillKind::Solid:
            MakeSolidPaint(style.color, transform, paint);
            return true;
        case FillKind::LinearGradient:
        case FillKind::RadialGradient:
        case FillKind::FocalRadialGradient:
            break;
        default:
            return false;  // bitmap fills are not drawn yet
    }
    if (!BuildRamp(style.gradient, transform, paint.ramp, paint.jumps)) return false;
    paint.spread = style.gradient.spread;
    paint.antiAliased = antiAliased;
    PlacePaint(style, toDevice, paint);
    return true;
}

bool IsBitmap(FillKind kind) {
    return kind == FillKind::RepeatingBitmap || kind == FillKind::ClippedBitmap ||
           kind == FillKind::NonSmoothedRepeatingBitmap ||
           kind == FillKind::NonSmoothedClippedBitmap;
}

bool MakeBitmapPaint(const FillStyle& style, const Bitmap* bitmap, const Matrix& toDevice,
                     const ColorTransform& transform, Paint& paint, bool antiAliased) {
    if (bitmap == nullptr || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0)
        return false;
    Matrix inverse;
    // A fill squashed flat has no pixels to show.
    if (!Invert(Multiply(toDevice, style.matrix), inverse)) return false;
    paint.kind = Paint::Kind::Bitmap;
    paint.bitmap = bitmap;
    paint.mapping = {inverse.a, inverse.c, inverse.tx, inverse.b, inverse.d, inverse.ty};
    paint.repeat = style.kind == FillKind::RepeatingBitmap ||
                   style.kind == FillKind::NonSmoothedRepeatingBitmap;
    // Smoothing is the fill's own choice: the reference renders smooth a smoothed fill at low
    // quality too (a photograph scaled down to the stage matches them only so).
    paint.smooth = style.kind == FillKind::RepeatingBitmap || style.kind == FillKind::ClippedBitmap;
    paint.colors = transform;
    paint.plainColors = std::equal(transform.mul, transform.mul + 4, ColorTransform{}.mul) &&
                        std::equal(transform.add, transform.add + 4, ColorTransform{}.add);
    paint.antiAliased = antiAliased;
    if (!paint.plainColors) {
        // Each channel's outcome depends on its own straight value alone: worked out once for
        // the paint rather than once a pixel.
        for (int v = 0; v < 256; ++v) {
            const uint8_t u = static_cast<uint8_t>(v);
            const Rgba out = Transformed({u, u, u, u}, transform);
            paint.ramp[static_cast<size_t>(v)] = {out.r, out.g, out.b, out.a};
        }
        const uint32_t opaqueAlpha = paint.ramp[255].a;
        for (size_t v = 0; v < 256; ++v) {
            paint.opaque[0][v] = static_cast<uint8_t>(MulDiv255(paint.ramp[v].r, opaqueAlpha));
            paint.opaque[1][v] = static_cast<uint8_t>(MulDiv255(paint.ramp[v].g, opaqueAlpha));
            paint.opaque[2][v] = static_cast<uint8_t>(MulDiv255(paint.ramp[v].b, opaqueAlpha));
        }
    }
    return true;
}

bool IsGradient(FillKind kind) {
    return kind == FillKind::LinearGradient || kind == FillKind::RadialGradient ||
           kind == FillKind::FocalRadialGradient;
}

void PlacePaint(const FillStyle& style, const Matrix& toDevice, Paint& paint) {
    Matrix inverse;
    if (!Invert(Multiply(toDevice, style.matrix), inverse)) {
        // The gradient square is squashed flat: every pixel lies past its far end.
        paint.kind = Paint::Kind::Solid;
        paint.color = paint.ramp[255];
        return;
    }
    // The gradient square spans -16384..16384 twips on both axes.
    if (style.kind == FillKind::LinearGradient) {
        paint.kind = Paint::Kind::LinearGradient;
        paint.mapping = {inverse.a / 32768, inverse.c / 32768, inverse.tx / 32768 + 0.5, 0, 0, 0};
        return;
    }
    paint.mapping = {inverse.a / 16384, inverse.c / 16384, inverse.tx / 16384,
                     inverse.b / 16384, inverse.d / 16384, inverse.ty / 16384};
    paint.kind = Paint::Kind::RadialGradient;
    if (style.kind == FillKind::FocalRadialGradient && style.gradient.focalPoint != 0) {
        paint.kind = Paint::Kind::FocalGradient;
        const double f = style.gradient.focalPoint;
        paint.focal = std::isfinite(f) ? std::clamp(f, -kFocalLimit, kFocalLimit) : 0;
    }
}

// Spans of gradient covered whole from this many pixels are laid a stretch at a time.
constexpr int kWholeSpanAtLeast = 8;

void AddSpan(const Paint& paint, int x, int y, int length, const uint8_t* coverage,
             const SpanOutput& out) {
    if (paint.kind == Paint::Kind::Solid) {
        AddSolidSpan(paint.color, length, coverage, out);
        return;
    }
    // A gradient's short or partly covered span is laid as it is shaded, pixel by pixel: detailed
    // art meets thousands of them, a few pixels each.
    if (paint.kind != Paint::Kind::Bitmap &&
        (coverage || !out.pixels || out.clip || length < kWholeSpanAtLeast)) {
        ShadeGradientEach(paint, x, y, length, [&](int i, PremultipliedColor color) {
            Deposit(out, i, color, coverage ? coverage[i] : 255);
        });
        return;
    }
    // Others are shaded a stretch at a time and laid as shaded spans are, several pixels a step:
    // a pixel's colour depends on its column alone, so stretches give what the whole span would.
    constexpr int kStretch = 128;
    PremultipliedColor colors[kStretch];
    for (int at = 0; at < length; at += kStretch) {
        const int n = std::min(kStretch, length - at);
        ShadeSpan(paint, x + at, y, n, colors);
        SpanOutput part;
        part.sums = out.sums + at;
        part.pixels = out.pixels ? out.pixels + 4 * at : nullptr;
        part.clip = out.clip ? out.clip + at : nullptr;
        AddShadedSpan(colors, n, coverage ? coverage + at : nullptr, part);
    }
}

void ShadeSpan(const Paint& paint, int x, int y, int length, PremultipliedColor* colors) {
    if (paint.kind == Paint::Kind::Bitmap) {
        ShadeBitmapSpan(paint, x, y, length, colors, true);
        return;
    }
    ShadeGradientEach(paint, x, y, length,
                      [colors](int i, PremultipliedColor color) { colors[i] = color; });
}

void ShadeSpanUntransformed(const Paint& paint, int x, int y, int length,
                            PremultipliedColor* colors) {
    if (paint.kind == Paint::Kind::Bitmap) {
        ShadeBitmapSpan(paint, x, y, length, colors, false);
    } else {
        ShadeSpan(paint, x, y, length, colors);
    }
}

void TransformShades(const Paint& paint, PremultipliedColor* colors, int length) {
    if (paint.kind != Paint::Kind::Bitmap || paint.plainColors) return;
    const StraightTable& straight = Straightened();
    for (int i = 0; i < length; ++i) colors[i] = TransformedByTables(colors[i], paint, straight);
}

PremultipliedColor ShadePixel(const Paint& paint, int x, int y) {
    // As ShadeEach works out the pixel, to the last bit.
    const PixelMapping& m = paint.mapping;
    const double py = y + 0.5;
    const int anchor = AnchorOf(x);
    const double px = anchor + 0.5;
    const double uAnchor = m.ux * px + m.uy * py + m.u0;
    const double vAnchor = m.vx * px + m.vy * py + m.v0;
    const double k = x - anchor;
    const double u = uAnchor + k * m.ux;
    const double v = vAnchor + k * m.vx;
    switch (paint.kind) {
        case Paint::Kind::LinearGradient:
            return RampAt(paint, u);
        case Paint::Kind::RadialGradient:
            return RampAt(paint, std::sqrt(u * u + v * v));
        case Paint::Kind::FocalGradient:
            return RampAt(paint, FocalPosition(u, v, paint.focal));
        case Paint::Kind::Solid:
            return paint.color;
        case Paint::Kind::Bitmap:
            break;
    }
    PremultipliedColor color;
    ShadeSpan(paint, x, y, 1, &color);
    return color;
}

void AddShadedSpan(const PremultipliedColor* colors, int length, const uint8_t* coverage,
                   const SpanOutput& out) {
    if (!coverage && out.pixels && !out.clip) {
        OverRow(colors, out.pixels, length);
        return;
    }
    for (int i = 0; i < length; ++i) Deposit(out, i, colors[i], coverage ? coverage[i] : 255);
}

void AddSolidSpan(PremultipliedColor color, int length, const uint8_t* coverage,
                  const SpanOutput& out) {
    if (!coverage) {
        DepositWhole(out, length, color);
        return;
    }
    for (int i = 0; i < length; ++i) Deposit(out, i, color, coverage[i]);
}

void CompositeSums(PixelSum* sums, uint8_t* pixels, int length, const uint8_t* clip) {
    for (int i = 0; i < length; ++i, pixels += 4) {
        const PixelSum sum = sums[i];
        if (sum == 0) continue;
        sums[i] = 0;
        CompositeSum(sum, pixels, clip ? clip + i : nullptr);
    }
}

void MergeSharedIntoMask(const uint8_t* coverage, int count, uint8_t* mask, const uint8_t* clip) {
    // A mask's regions all paint opaque black: only their alpha counts.
    PixelSum sum = 0;
    for (int i = 0; i < count; ++i) sum += PixelSum{coverage[i]} << 48;
    MergeSumsIntoMask(&sum, mask, 1, clip);
}

void MergeSumsIntoMask(PixelSum* sums, uint8_t* mask, int length, const uint8_t* clip) {
    for (int i = 0; i < length; ++i) {
        const uint32_t alpha = static_cast<uint32_t>(sums[i] >> 48);
        if (alpha == 0) continue;
        uint32_t a = std::min<uint32_t>(alpha, 255);
        sums[i] = 0;
        if (clip) a = MulDiv255(a, clip[i]);
        mask[i] = static_cast<uint8_t>(mask[i] + a - MulDiv255(mask[i], a));
    }
}

void MergeWholeIntoMask(uint8_t* mask, int length, const uint8_t* clip) {
    if (!clip) {
        std::fill(mask, mask + length, uint8_t{255});
        return;
    }
    for (int i = 0; i < length; ++i) {
        const uint32_t a = clip[i];
        if (a == 0) continue;
        mask[i] = static_cast<uint8_t>(mask[i] + a - MulDiv255(mask[i], a));
    }
}

}  // namespace movie

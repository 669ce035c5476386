#include "movie/filter/apply_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "movie/filter/blur.h"
#include "movie/paint/gradient.h"
#include "movie/paint/paint.h"

namespace movie {

namespace {

// Larger convolution matrices are not applied: their cost a pixel would be unbounded.
constexpr size_t kMaxConvolutionEntries = 15 * 15;
// Offsets beyond a picture's size only move a shadow out of sight.
constexpr double kMaxOffset = 1 << 14;

uint8_t Clamp255(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

uint8_t Unpremultiply(uint8_t c, uint8_t a) {
    return a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

struct Offset {
    int x = 0, y = 0;
};

Offset OffsetOf(const ShadowFilter& f, double scale) {
    const double d = std::clamp(f.distance * scale, -kMaxOffset, kMaxOffset);
    return {static_cast<int>(std::lround(std::cos(f.angle) * d)),
            static_cast<int>(std::lround(std::sin(f.angle) * d))};
}

// A plane of the box's alpha, blurred as the filter says.
void BlurredAlpha(const ShadowFilter& f, double scale, const Image& layer, PixelBox box,
                  bool inverted, FilterScratch& s) {
    const int w = box.Width(), h = box.Height();
    s.alpha.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = layer.Pixel(box.x0, box.y0 + y);
        uint8_t* out = &s.alpha[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x) out[x] = inverted ? 255 - row[4 * x + 3] : row[4 * x + 3];
    }
    BoxBlur(s.alpha.data(), w, h, PixelBytes::One, BlurRadius(f.blurX, scale),
            BlurRadius(f.blurY, scale), f.passes, s.blur);
}

// Row y of a w x h plane moved (dx, dy): what lies at (x - dx, y - dy) for each x of the row,
// `outside` beyond the plane.
void ShiftedRow(const std::vector<uint8_t>& plane, int w, int h, int y, Offset by,
                uint8_t outside, uint8_t* out) {
    const int from = y - by.y;
    if (from < 0 || from >= h) {
        std::fill(out, out + w, outside);
        return;
    }
    const int x0 = std::clamp(by.x, 0, w), x1 = std::max(std::clamp(w + by.x, 0, w), x0);
    std::fill(out, out + x0, outside);
    if (x1 > x0) {
        const uint8_t* row = &plane[static_cast<size_t>(from) * w];
        std::copy(row + x0 - by.x, row + x1 - by.x, out + x0);
    }
    std::fill(out + x1, out + w, outside);
}

// Puts `effect` (premultiplied) with the source: beneath it, over it or alone.
void Combine(uint8_t* px, const uint8_t effect[4], bool alone, bool onTop) {
    if (alone) {
        std::copy(effect, effect + 4, px);
        return;
    }
    const uint32_t keep = 255 - (onTop ? effect[3] : px[3]);
    uint8_t* under = onTop ? px : nullptr;
    for (int c = 0; c < 4; ++c) {
        const uint32_t top = onTop ? effect[c] : px[c];
        const uint32_t below = onTop ? under[c] : effect[c];
        px[c] = static_cast<uint8_t>(std::min<uint32_t>(255, top + MulDiv255(below, keep)));
    }
}

void ApplyShadow(const ShadowFilter& f, double scale, Image& layer, PixelBox box,
                 FilterScratch& s) {
    using Kind = ShadowFilter::Kind;
    const bool bevel = f.kind == Kind::Bevel || f.kind == Kind::GradientBevel;
    const bool gradient = f.kind == Kind::GradientGlow || f.kind == Kind::GradientBevel;
    // A shadow inside the object is cast by what surrounds it; bevels light the edge itself.
    const bool inverted = f.inner && !bevel;
    BlurredAlpha(f, scale, layer, box, inverted, s);
    const Offset offset = f.kind == Kind::Glow ? Offset{} : OffsetOf(f, scale);
    const int w = box.Width(), h = box.Height();
    const uint8_t outside = inverted ? 255 : 0;

    std::array<PremultipliedColor, 256> ramp{};
    if (gradient) {
        Gradient g;
        g.stops = f.stops;
        std::array<bool, 256> jumps{};
        if (!BuildRamp(g, ColorTransform{}, ramp, jumps)) return;
    }
    const PremultipliedColor color = Premultiplied(f.color);
    const PremultipliedColor light = Premultiplied(f.highlight);
    // Bevels and glows on both sides of the edge go over the object; shadows beneath it.
    const bool full = bevel && f.onTop;
    const bool inner = f.inner && !full;
    const bool onTop = inner || full;
    const bool alone = f.knockout || f.hideObject;

    // The effect depends on one number a pixel: the blurred alpha there, or for bevels the
    // difference of the blurred alpha ahead of it and behind it. Each of their 511 values is
    // worked out once.
    constexpr int kLevels = 511, kZero = 255;
    std::array<PremultipliedColor, kLevels> effectOf{};
    for (int level = 0; level < kLevels; ++level) {
        PremultipliedColor& effect = effectOf[static_cast<size_t>(level)];
        if (bevel) {
            // Positive on the side away from the light, as the references show: the
            // shadow's colour there, the highlight's on the other.
            const double v = (level - kZero) * f.strength;
            if (gradient) {
                effect = ramp[static_cast<size_t>(std::clamp(128 + v / 2, 0.0, 255.0))];
            } else {
                const PremultipliedColor& c = v >= 0 ? color : light;
                const uint32_t a = Clamp255(std::abs(v));
                effect = {static_cast<uint8_t>(MulDiv255(c.r, a)),
                          static_cast<uint8_t>(MulDiv255(c.g, a)),
                          static_cast<uint8_t>(MulDiv255(c.b, a)),
                          static_cast<uint8_t>(MulDiv255(c.a, a))};
            }
        } else if (level <= 255) {
            const uint32_t a = Clamp255(level * f.strength);
            if (gradient) {
                effect = ramp[a];
            } else {
                effect = {static_cast<uint8_t>(MulDiv255(color.r, a)),
                          static_cast<uint8_t>(MulDiv255(color.g, a)),
                          static_cast<uint8_t>(MulDiv255(color.b, a)),
                          static_cast<uint8_t>(MulDiv255(color.a, a))};
            }
        }
    }

    // Where there is no effect, the pixel stays as it is, unless the effect stands alone.
    std::array<bool, kLevels> none{};
    for (int level = 0; level < kLevels; ++level) {
        const PremultipliedColor& e = effectOf[static_cast<size_t>(level)];
        none[static_cast<size_t>(level)] = !alone && (e.r | e.g | e.b | e.a) == 0;
    }
    // For each row, the blurred alpha where its pixels take their effect from: behind them by
    // the offset, and for bevels also ahead.
    // An outer effect standing with its object shows only where the object leaves room.
    const bool outerOnly = !full && !inner && !alone;
    // The alpha bytes of two RGBA pixels read as one word.
    const uint64_t alphaBytes = [] {
        const uint8_t bytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        return word;
    }();
    s.out.resize(2 * static_cast<size_t>(w));
    uint8_t* behind = s.out.data();
    uint8_t* ahead = behind + w;
    for (int y = 0; y < h; ++y) {
        ShiftedRow(s.alpha, w, h, y, offset, outside, behind);
        if (bevel) ShiftedRow(s.alpha, w, h, y, {-offset.x, -offset.y}, 0, ahead);
        uint8_t* row = layer.Pixel(box.x0, box.y0 + y);
        for (int x = 0; x < w; ++x) {
            // Most of a large box takes no effect: beyond the blurred shadow, or on the opaque
            // object under an outer one. Four such pixels are passed over at once.
            if (!bevel && x + 4 <= w) {
                uint32_t levels;
                std::memcpy(&levels, behind + x, 4);
                if (levels == 0 && none[0]) {
                    x += 3;
                    continue;
                }
                if (outerOnly) {
                    uint64_t first, second;
                    std::memcpy(&first, row + 4 * x, 8);
                    std::memcpy(&second, row + 4 * x + 8, 8);
                    if ((first & second & alphaBytes) == alphaBytes) {
                        x += 3;
                        continue;
                    }
                }
            }
            const int level = bevel ? kZero + ahead[x] - behind[x] : behind[x];
            if (none[static_cast<size_t>(level)]) continue;
            uint8_t* px = row + 4 * x;
            // Inner effects show only on the object, outer ones only off it.
            const uint32_t within = full ? 255 : inner ? px[3] : 255 - px[3];
            if (within == 0 && !alone) continue;
            const PremultipliedColor& made = effectOf[static_cast<size_t>(level)];
            uint8_t effect[4] = {made.r, made.g, made.b, made.a};
            if (within != 255) {
                for (uint8_t& c : effect) c = static_cast<uint8_t>(MulDiv255(c, within));
            }
            Combine(px, effect, alone, onTop);
        }
    }
}

void ApplyColorMatrix(const ColorMatrixFilter& f, Image& layer, PixelBox box) {
    // Art is mostly runs of one colour: a pixel like the one before comes out like it.
    uint8_t lastIn[4] = {0, 0, 0, 0}, lastOut[4] = {0, 0, 0, 0};
    bool last = false;
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* px = layer.Pixel(box.x0, y);
        for (int x = box.x0; x < box.x1; ++x, px += 4) {
            if (last && std::equal(px, px + 4, lastIn)) {
                std::copy(lastOut, lastOut + 4, px);
                continue;
            }
            std::copy(px, px + 4, lastIn);
            last = true;
            const double in[4] = {static_cast<double>(Unpremultiply(px[0], px[3])),
                                  static_cast<double>(Unpremultiply(px[1], px[3])),
                                  static_cast<double>(Unpremultiply(px[2], px[3])),
                                  static_cast<double>(px[3])};
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) {
                const float* m = &f.m[5 * c];
                out[c] = Clamp255(m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4]);
            }
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(MulDiv255(out[c], out[3]));
            px[3] = out[3];
            std::copy(px, px + 4, lastOut);
        }
    }
}

void ApplyConvolution(const ConvolutionFilter& f, Image& layer, PixelBox box, FilterScratch& s) {
    if (f.matrix.empty() || f.matrix.size() > kMaxConvolutionEntries) return;
    const int w = box.Width(), h = box.Height();
    // Straight colour of the box, read while the box is written.
    s.out.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* px = layer.Pixel(box.x0, box.y0 + y);
        uint8_t* out = &s.out[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) out[4 * x + c] = Unpremultiply(px[4 * x + c], px[4 * x + 3]);
            out[4 * x + 3] = px[4 * x + 3];
        }
    }
    const int cx = f.columns / 2, cy = f.rows / 2;
    for (int y = 0; y < h; ++y) {
        uint8_t* px = layer.Pixel(box.x0, box.y0 + y);
        for (int x = 0; x < w; ++x, px += 4) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < f.rows; ++j) {
                for (int i = 0; i < f.columns; ++i) {
                    int sx = x + i - cx, sy = y + j - cy;
                    const float k = f.matrix[static_cast<size_t>(j) * f.columns + i];
                    uint8_t in[4] = {f.outside.r, f.outside.g, f.outside.b, f.outside.a};
                    if (f.clamp) {
                        sx = std::clamp(sx, 0, w - 1);
                        sy = std::clamp(sy, 0, h - 1);
                    }
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
                        std::copy_n(&s.out[(static_cast<size_t>(sy) * w + sx) * 4], 4, in);
                    }
                    for (int c = 0; c < 4; ++c) sum[c] += k * in[c];
                }
            }
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) out[c] = Clamp255(sum[c] / f.divisor + f.bias);
            if (f.preserveAlpha) out[3] = s.out[(static_cast<size_t>(y) * w + x) * 4 + 3];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(MulDiv255(out[c], out[3]));
            px[3] = out[3];
        }
    }
}

}  // namespace

int BlurRadius(double blur, double scale) {
    const double width = blur * scale;
    if (!(width >= 3)) return 0;
    return static_cast<int>(std::min((width - 1) / 2, 4096.0));
}

FilterReach ReachOf(const std::vector<Filter>& filters, double scale) {
    FilterReach reach;
    const auto grow = [&](double blurX, double blurY, int passes, Offset offset) {
        reach.x += BlurRadius(blurX, scale) * passes + std::abs(offset.x);
        reach.y += BlurRadius(blurY, scale) * passes + std::abs(offset.y);
    };
    for (const Filter& filter : filters) {
        if (const auto* blur = std::get_if<BlurFilter>(&filter)) {
            grow(blur->blurX, blur->blurY, blur->passes, {});
        } else if (const auto* shadow = std::get_if<ShadowFilter>(&filter)) {
            grow(shadow->blurX, shadow->blurY, shadow->passes, OffsetOf(*shadow, scale));
        } else if (const auto* conv = std::get_if<ConvolutionFilter>(&filter)) {
            reach.x += conv->columns / 2;
            reach.y += conv->rows / 2;
        }
        // Held to what a picture can show: beyond it nothing is drawn anyway.
        reach.x = std::min(reach.x, 1 << 15);
        reach.y = std::min(reach.y, 1 << 15);
    }
    return reach;
}

void ApplyFilters(const std::vector<Filter>& filters, double scale, Image& layer, PixelBox box,
                  FilterScratch& scratch) {
    if (box.Empty()) return;
    for (const Filter& filter : filters) {
        if (const auto* blur = std::get_if<BlurFilter>(&filter)) {
            BoxBlur(layer.Pixel(box.x0, box.y0), box.Width(), box.Height(), PixelBytes::Four,
                    BlurRadius(blur->blurX, scale), BlurRadius(blur->blurY, scale), blur->passes,
                    scratch.blur, layer.width);
        } else if (const auto* shadow = std::get_if<ShadowFilter>(&filter)) {
            ApplyShadow(*shadow, scale, layer, box, scratch);
        } else if (const auto* matrix = std::get_if<ColorMatrixFilter>(&filter)) {
            ApplyColorMatrix(*matrix, layer, box);
        } else if (const auto* conv = std::get_if<ConvolutionFilter>(&filter)) {
            ApplyConvolution(*conv, layer, box, scratch);
        }
    }
}

}  // namespace movie

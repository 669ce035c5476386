/*
 * Turns the bytes of a filter list into typed filter records, keeping those that come before the
 * first one it cannot read. ParseFilters takes the count, then has ReadFilter read an id byte and
 * fill the matching record; the shadow family shares the readers for offsets and flags. One
 * BitReader carries the position through all of them, so fields must be read in the order they are
 * stored. Numbers are clamped or replaced as they arrive, which keeps NaN and negative blurs out
 * of the results.
 */
#include <algorithm>
#include <cmath>

#include "movie/format/bit_reader.h"
#include "movie/filter/filters.h"

namespace movie {

namespace {

// The authoring tool offers blurs up to 255 pixels and strengths up to 255; files may say more,
// which is held to these.
constexpr double kMaxBlur = 255;
constexpr double kMaxStrength = 255;
constexpr double kMaxDistance = 4096;

// NaN and infinities become 0 before the clamp, since std::clamp would hand a NaN straight back.
double Finite(double value, double limit) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, -limit, limit);
}

// Finite's range is symmetric, so the outer clamp is what turns a negative blur into 0: -3 gives
// 0, 300 gives 255.
double Blur(BitReader& r) {
    return std::clamp(Finite(r.Fixed16(), kMaxBlur), 0.0, kMaxBlur);
}

// The flags byte the shadow family shares: inner, knockout, composite source, then the bevels'
// on-top bit and the passes (four bits for bevels, five otherwise; the fifth is the on-top bit's
// place, which shadows leave clear).
void ReadShadowFlags(BitReader& r, ShadowFilter& f) {
    const uint8_t flags = r.U8();
    f.inner = flags & 0x80;
    f.knockout = flags & 0x40;
    f.hideObject = !(flags & 0x20);
    // The kind must be set before this call, as it picks the layout; the gradient glow is read
    // like the bevels. Flags 0xb3 give a bevel onTop and 3 passes, but a drop shadow 19 passes.
    if (f.kind == ShadowFilter::Kind::Bevel || f.kind == ShadowFilter::Kind::GradientBevel ||
        f.kind == ShadowFilter::Kind::GradientGlow) {
        f.onTop = flags & 0x10;
        f.passes = flags & 0x0f;
    } else {
        f.passes = flags & 0x1f;
    }
}

// Serves the bevel and gradient records. A glow stores no angle or distance, so ReadFilter reads
// shadows and glows field by field instead.
void ReadOffsets(BitReader& r, ShadowFilter& f) {
    f.blurX = Blur(r);
    f.blurY = Blur(r);
    f.angle = Finite(r.Fixed16(), 1e6);
    f.distance = Finite(r.Fixed16(), kMaxDistance);
    f.strength = std::clamp(Finite(r.Fixed8(), kMaxStrength), 0.0, kMaxStrength);
}

std::optional<Filter> ReadFilter(BitReader& r) {
    const uint8_t id = r.U8();
    switch (id) {
        case 0:
        case 2: {  // drop shadow, glow
            ShadowFilter f;
            f.kind = id == 0 ? ShadowFilter::Kind::DropShadow : ShadowFilter::Kind::Glow;
            f.color = r.ReadRgba();
            f.blurX = Blur(r);
            f.blurY = Blur(r);
            if (id == 0) {
                f.angle = Finite(r.Fixed16(), 1e6);
                f.distance = Finite(r.Fixed16(), kMaxDistance);
            }
            f.strength = std::clamp(Finite(r.Fixed8(), kMaxStrength), 0.0, kMaxStrength);
            ReadShadowFlags(r, f);
            return f;
        }
        case 1: {
            BlurFilter f;
            f.blurX = Blur(r);
            f.blurY = Blur(r);
            // The passes sit in the upper five bits: 0x18 gives 3, and 31 is the most.
            f.passes = r.U8() >> 3;
            return f;
        }
        case 3: {
            ShadowFilter f;
            f.kind = ShadowFilter::Kind::Bevel;
            f.color = r.ReadRgba();
            f.highlight = r.ReadRgba();
            ReadOffsets(r, f);
            ReadShadowFlags(r, f);
            return f;
        }
        case 4:
        case 7: {
            ShadowFilter f;
            f.kind = id == 4 ? ShadowFilter::Kind::GradientGlow : ShadowFilter::Kind::GradientBevel;
            const uint8_t count = r.U8();
            f.stops.resize(count);
            // All the colours are stored before the first ratio, hence two loops over the stops.
            for (auto& stop : f.stops) stop.color = r.ReadRgba();
            for (auto& stop : f.stops) stop.ratio = r.U8();
            ReadOffsets(r, f);
            ReadShadowFlags(r, f);
            return f;
        }
        case 5: {
            ConvolutionFilter f;
            f.columns = r.U8();
            f.rows = r.U8();
            f.divisor = r.Float32();
            f.bias = r.Float32();
            // Two one-byte sides bound the matrix at 255 * 255 = 65025 values.
            f.matrix.resize(static_cast<size_t>(f.columns) * f.rows);
            for (float& v : f.matrix) v = r.Float32();
            f.outside = r.ReadRgba();
            const uint8_t flags = r.U8();
            f.clamp = flags & 0x02;
            f.preserveAlpha = flags & 0x01;
            if (!std::isfinite(f.divisor) || f.divisor == 0) f.divisor = 1;
            if (!std::isfinite(f.bias)) f.bias = 0;
            for (float& v : f.matrix) {
                if (!std::isfinite(v)) v = 0;
            }
            return f;
        }
        case 6: {
            ColorMatrixFilter f;
            for (float& v : f.m) {
                v = r.Float32();
                if (!std::isfinite(v)) v = 0;
            }
            return f;
        }
        default:
            // The list holds no size for a filter, so past an unknown id the start of the next one
            // cannot be found.
            return std::nullopt;
    }
}

}  // namespace

std::vector<Filter> ParseFilters(std::span<const uint8_t> bytes) {
    std::vector<Filter> out;
    BitReader r(bytes);
    const uint8_t count = r.U8();
    for (uint8_t i = 0; i < count; ++i) {
        auto filter = ReadFilter(r);
        // Failure is asked about after the read, so a filter during which the reader failed is
        // discarded while those before it stay.
        if (!filter || r.Failed()) break;
        out.push_back(std::move(*filter));
    }
    return out;
}

}  // namespace movie

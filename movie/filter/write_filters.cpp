/*
 * Encodes filter records back into the byte list that ParseFilters reads. WriteFilters puts the
 * count first, then std::visit picks the Write overload for each record's type, which writes the
 * id byte and the fields in the order ReadFilter takes them. A change to the layout on one side
 * has to be made on the other as well.
 */
#include <bit>
#include <cmath>

#include "movie/filter/filters.h"
#include "movie/format/swf_writer.h"

namespace movie {

namespace {

// Sixteen whole and sixteen fraction bits, rounded to the nearest: 1.5 becomes 0x00018000. The
// step through int32_t keeps negatives in two's complement, so -1 becomes 0xffff0000; values must
// lie within about 32768 either way.
void Fixed16(BitWriter& w, double v) {
    w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536))));
}

void Float32(BitWriter& w, float v) {
    w.U32(std::bit_cast<uint32_t>(v));
}

void ShadowFlags(BitWriter& w, const ShadowFilter& f, bool withOnTop) {
    // hideObject is stored inverted: the 0x20 bit is set when the object is still painted.
    uint8_t flags = (f.inner ? 0x80 : 0) | (f.knockout ? 0x40 : 0) | (f.hideObject ? 0 : 0x20);
    // With the on-top bit in use only four bits remain for the passes, so 15 is the most there and
    // 31 otherwise.
    flags |= withOnTop ? ((f.onTop ? 0x10 : 0) | (f.passes & 0x0f)) : (f.passes & 0x1f);
    w.U8(flags);
}

void Write(BitWriter& w, const BlurFilter& f) {
    w.U8(1);
    Fixed16(w, f.blurX);
    Fixed16(w, f.blurY);
    w.U8(static_cast<uint8_t>(f.passes << 3));
}

void Write(BitWriter& w, const ShadowFilter& f) {
    using Kind = ShadowFilter::Kind;
    switch (f.kind) {
        case Kind::DropShadow:
        case Kind::Glow:
            w.U8(f.kind == Kind::DropShadow ? 0 : 2);
            w.WriteRgba(f.color);
            Fixed16(w, f.blurX);
            Fixed16(w, f.blurY);
            if (f.kind == Kind::DropShadow) {
                Fixed16(w, f.angle);
                Fixed16(w, f.distance);
            }
            w.Fixed8(f.strength);
            ShadowFlags(w, f, false);
            return;
        case Kind::Bevel:
        case Kind::GradientGlow:
        case Kind::GradientBevel:
            if (f.kind == Kind::Bevel) {
                w.U8(3);
                w.WriteRgba(f.color);
                w.WriteRgba(f.highlight);
            } else {
                w.U8(f.kind == Kind::GradientGlow ? 4 : 7);
                // The count is one byte, so a gradient can carry at most 255 stops.
                w.U8(static_cast<uint8_t>(f.stops.size()));
                for (const auto& stop : f.stops) w.WriteRgba(stop.color);
                for (const auto& stop : f.stops) w.U8(stop.ratio);
            }
            Fixed16(w, f.blurX);
            Fixed16(w, f.blurY);
            Fixed16(w, f.angle);
            Fixed16(w, f.distance);
            w.Fixed8(f.strength);
            ShadowFlags(w, f, true);
            return;
    }
}

void Write(BitWriter& w, const ColorMatrixFilter& f) {
    w.U8(6);
    for (float v : f.m) Float32(w, v);
}

void Write(BitWriter& w, const ConvolutionFilter& f) {
    w.U8(5);
    w.U8(f.columns);
    w.U8(f.rows);
    Float32(w, f.divisor);
    Float32(w, f.bias);
    // No length is written for the matrix: the reader takes columns * rows values, so the vector
    // must hold exactly that many or the fields after it shift.
    for (float v : f.matrix) Float32(w, v);
    w.WriteRgba(f.outside);
    w.U8((f.clamp ? 0x02 : 0) | (f.preserveAlpha ? 0x01 : 0));
}

}  // namespace

std::vector<uint8_t> WriteFilters(const std::vector<Filter>& filters) {
    BitWriter w;
    w.U8(static_cast<uint8_t>(filters.size()));
    for (const Filter& filter : filters) std::visit([&w](const auto& f) { Write(w, f); }, filter);
    return w.Take();
}

}  // namespace movie

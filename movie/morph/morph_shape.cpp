/*
 * Blends the two ends of a shape tween into one drawable shape. MorphAt walks fills, lines and
 * edges in step, pairing start and end by position and dropping whatever has no partner. The ratio
 * travels down the helpers in two forms: a double t for coordinates, widths and matrices, and the
 * raw integer for colour bytes. What has no halfway state, such as fill kinds, caps and style
 * groups, comes from the start.
 */
#include "movie/morph/morph_shape.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {

constexpr uint32_t kLastRatio = 65535;

double Mix(double a, double b, double t) {
    return a + (b - a) * t;
}

int32_t MixInt(int32_t a, int32_t b, double t) {
    return static_cast<int32_t>(std::lround(Mix(a, b, t)));
}

// Colour channels and gradient ratios mix in whole numbers, the fraction cut off, as the reference
// pictures show: rounding makes whole areas of a tween one level too bright.
uint8_t MixByte(uint8_t a, uint8_t b, uint16_t ratio) {
    // The weights add up to 65535, so the sum is at most 255 * 65535, which fits in 32 bits, and
    // the quotient fits a byte. From 0 to 255 at ratio 32768 it is 8355840 / 65535, about 127.5,
    // stored as 127.
    const uint32_t weighted = uint32_t{a} * (kLastRatio - ratio) + uint32_t{b} * ratio;
    return static_cast<uint8_t>(weighted / kLastRatio);
}

Rgba MixColor(Rgba a, Rgba b, uint16_t ratio) {
    return {MixByte(a.r, b.r, ratio), MixByte(a.g, b.g, ratio), MixByte(a.b, b.b, ratio),
            MixByte(a.a, b.a, ratio)};
}

Matrix MixMatrix(const Matrix& a, const Matrix& b, double t) {
    return {Mix(a.a, b.a, t), Mix(a.b, b.b, t), Mix(a.c, b.c, t),
            Mix(a.d, b.d, t), Mix(a.tx, b.tx, t), Mix(a.ty, b.ty, t)};
}

Rect MixRect(const Rect& a, const Rect& b, double t) {
    return {MixInt(a.xMin, b.xMin, t), MixInt(a.xMax, b.xMax, t), MixInt(a.yMin, b.yMin, t),
            MixInt(a.yMax, b.yMax, t)};
}

// Writes every field of out, which may still hold the fill of an earlier ratio; a field left out
// here would show through from that frame.
void MixFill(const FillStyle& a, const FillStyle& b, uint16_t ratio, double t, FillStyle& out) {
    out.kind = a.kind;
    out.bitmapId = a.bitmapId;
    out.color = MixColor(a.color, b.color, ratio);
    out.matrix = MixMatrix(a.matrix, b.matrix, t);
    out.gradient.spread = a.gradient.spread;
    out.gradient.interpolation = a.gradient.interpolation;
    out.gradient.focalPoint = Mix(a.gradient.focalPoint, b.gradient.focalPoint, t);
    const size_t stops = std::min(a.gradient.stops.size(), b.gradient.stops.size());
    out.gradient.stops.resize(stops);
    for (size_t i = 0; i < stops; ++i) {
        out.gradient.stops[i].ratio =
            MixByte(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, ratio);
        out.gradient.stops[i].color =
            MixColor(a.gradient.stops[i].color, b.gradient.stops[i].color, ratio);
    }
}

void MixLine(const LineStyle& a, const LineStyle& b, uint16_t ratio, double t, LineStyle& out) {
    // This copy must come first: it brings the caps, join and flags, and the start's optional
    // fill, which *out.fill below writes into. With a fill at only one end, the start's state
    // stands.
    out = a;
    out.width = static_cast<uint16_t>(std::clamp<long>(std::lround(Mix(a.width, b.width, t)), 0,
                                                       UINT16_MAX));
    out.color = MixColor(a.color, b.color, ratio);
    if (a.fill && b.fill) MixFill(*a.fill, *b.fill, ratio, t, *out.fill);
}

// A straight edge morphing into a curve (or back) is a curve whose control point lies halfway.
Edge AsCurve(const Edge& e) {
    if (e.curved) return e;
    Edge curve = e;
    curve.curved = true;
    // Summed in 64 bits because two 32-bit coordinates can overflow.
    curve.cx = static_cast<int32_t>((int64_t{e.x0} + e.x1) / 2);
    curve.cy = static_cast<int32_t>((int64_t{e.y0} + e.y1) / 2);
    return curve;
}

Edge MixEdge(const Edge& a, const Edge& b, double t) {
    const bool curved = a.curved || b.curved;
    const Edge from = curved ? AsCurve(a) : a;
    const Edge to = curved ? AsCurve(b) : b;
    // Keeps the start's style indexes, and the curved flag even when only the end is curved. A
    // straight edge from (0, 0) to (100, 0) against a curve controlled at (50, 80) gets control
    // point (50, 40) at t = 0.5.
    Edge out = from;
    out.x0 = MixInt(from.x0, to.x0, t);
    out.y0 = MixInt(from.y0, to.y0, t);
    out.x1 = MixInt(from.x1, to.x1, t);
    out.y1 = MixInt(from.y1, to.y1, t);
    if (curved) {
        out.cx = MixInt(from.cx, to.cx, t);
        out.cy = MixInt(from.cy, to.cy, t);
    }
    return out;
}

}  // namespace

void MorphAt(const MorphShape& morph, uint16_t ratio, Shape& out) {
    const double t = static_cast<double>(ratio) / kLastRatio;
    const Shape& a = morph.start;
    const Shape& b = morph.end;
    out.id = a.id;
    out.bounds = MixRect(a.bounds, b.bounds, t);
    out.edgeBounds = MixRect(a.edgeBounds, b.edgeBounds, t);
    out.usesNonZeroWinding = a.usesNonZeroWinding;
    out.groups = a.groups;
    const size_t fills = std::min(a.fills.size(), b.fills.size());
    out.fills.resize(fills);
    for (size_t i = 0; i < fills; ++i) MixFill(a.fills[i], b.fills[i], ratio, t, out.fills[i]);
    const size_t lines = std::min(a.lines.size(), b.lines.size());
    out.lines.resize(lines);
    for (size_t i = 0; i < lines; ++i) MixLine(a.lines[i], b.lines[i], ratio, t, out.lines[i]);
    const size_t edges = std::min(a.edges.size(), b.edges.size());
    out.edges.resize(edges);
    for (size_t i = 0; i < edges; ++i) out.edges[i] = MixEdge(a.edges[i], b.edges[i], t);
}

}  // namespace movie

#include "movie/render/flatten.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {

// The integral of sqrt(curvature) along the unit parabola y = x^2 / 2, up to x, and its inverse,
// both approximated closely enough for spreading cuts.
double ParabolaIntegral(double x) {
    constexpr double kD = 0.67;
    constexpr double kD4 = kD * kD * kD * kD;
    return x / (1 - kD + std::sqrt(std::sqrt(kD4 + 0.25 * x * x)));
}

double ParabolaIntegralInverse(double x) {
    constexpr double kB = 0.39;
    return x * (1 - kB + std::sqrt(kB * kB + 0.25 * x * x));
}

// A turn tighter than the tolerance (a near-cusp) strays from the ordinary count's pieces at its
// tip. Only where the tip is this many times tighter are pieces added for it: below that the
// pieces may stray a few times the tolerance at the tip, which is how the original player's
// aliased pictures show such turns, pixel for pixel.
constexpr double kTipFrom = 3;

int Capped(double pieces) {
    if (!std::isfinite(pieces)) return kMaxCurvePieces;
    return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(kMaxCurvePieces)));
}

Point At(Point from, Point control, Point to, double t) {
    const double u = 1 - t;
    return {u * u * from.x + 2 * u * t * control.x + t * t * to.x,
            u * u * from.y + 2 * u * t * control.y + t * t * to.y};
}

}  // namespace

CurveCut CutOf(Point from, Point control, Point to) {
    CurveCut cut;
    const double ddx = 2 * control.x - from.x - to.x;
    const double ddy = 2 * control.y - from.y - to.y;
    cut.bend = std::hypot(ddx, ddy);
    const double chordX = to.x - from.x, chordY = to.y - from.y;
    const double chord = std::hypot(chordX, chordY);
    // Four times the area between chord and control point.
    const double cross = chordX * ddy - chordY * ddx;
    // Beside the chord the curve strays half as far as its control point; along it, a curve
    // whose control point lies past an end overshoots that end.
    double overshoot = 0;
    if (chord > 0) {
        const double along =
            ((control.x - from.x) * chordX + (control.y - from.y) * chordY) / chord;
        if (along > chord) overshoot = (along - chord) * (along - chord) / (2 * along - chord);
        if (along < 0) overshoot = along * along / (chord - 2 * along);
    }
    cut.stray = chord > 0 ? std::hypot(std::abs(cross) / (4 * chord), overshoot) : cut.bend / 4;
    // Nearly straight, or doubling back along its chord: the parabola's scale means nothing.
    if (!(cut.bend > 0) || !(std::abs(cross) > 1e-9 * cut.bend * chord)) return cut;
    const double x0 = ((control.x - from.x) * ddx + (control.y - from.y) * ddy) / cross;
    const double x2 = ((to.x - control.x) * ddx + (to.y - control.y) * ddy) / cross;
    const double scale = std::abs(cross) / (cut.bend * std::abs(x2 - x0));
    if (!std::isfinite(x0) || !std::isfinite(x2) || !std::isfinite(scale) || !(scale > 0))
        return cut;
    cut.a0 = ParabolaIntegral(x0);
    cut.a2 = ParabolaIntegral(x2);
    cut.sqrtScale = std::sqrt(scale);
    cut.even = !(ParabolaIntegralInverse(cut.a0) != ParabolaIntegralInverse(cut.a2));
    return cut;
}

int PiecesFor(const CurveCut& cut, double tolerance) {
    if (!(tolerance > 0) || !std::isfinite(cut.bend)) return 1;
    // A curve that no point of strays past the tolerance needs no cut at all; as close to it
    // as the tolerance, it needs none either.
    if (cut.stray <= tolerance) return 1;
    if (cut.even) {
        // With n equal parameter steps a quadratic strays at most its bend / (4 n^2) from its
        // chords.
        return Capped(std::ceil(std::sqrt(cut.bend / (4 * tolerance))));
    }
    const double rootTolerance = std::sqrt(tolerance);
    const double spread = std::abs(cut.a2 - cut.a0);
    double span = spread * cut.sqrtScale;
    const double tip = rootTolerance / cut.sqrtScale;
    if ((cut.a0 < 0) != (cut.a2 < 0) && tip > kTipFrom) {
        // The tip lies between the ends: its pieces follow from the tolerance there.
        span = rootTolerance * spread / ParabolaIntegral(tip);
    }
    return Capped(std::ceil(0.5 * span / rootTolerance));
}

int QuadraticPieces(Point from, Point control, Point to, double tolerance) {
    return PiecesFor(CutOf(from, control, to), tolerance);
}

void FlattenQuadratic(Point from, Point control, Point to, double tolerance, Polyline& out) {
    const CurveCut cut = CutOf(from, control, to);
    const int pieces = PiecesFor(cut, tolerance);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(pieces));
    FlattenQuadraticInto(from, control, to, cut, pieces, out.data() + at);
}

void FlattenQuadraticInto(Point from, Point control, Point to, const CurveCut& cut, int pieces,
                          Point* out) {
    if (cut.even) {
        for (int i = 1; i < pieces; ++i)
            *out++ = At(from, control, to, static_cast<double>(i) / pieces);
    } else {
        const double u0 = ParabolaIntegralInverse(cut.a0);
        const double u2 = ParabolaIntegralInverse(cut.a2);
        for (int i = 1; i < pieces; ++i) {
            const double a = cut.a0 + (cut.a2 - cut.a0) * i / pieces;
            const double t = (ParabolaIntegralInverse(a) - u0) / (u2 - u0);
            *out++ = At(from, control, to, std::clamp(t, 0.0, 1.0));
        }
    }
    *out = to;
}

}  // namespace movie

#pragma once
// Quadratic curves as straight segments, no point further than a tolerance from the curve.
//
// A curve is cut where it bends: the pieces are spread evenly over the integral of the square
// root of its curvature, which for a parabola has a close approximation (R. Levien, "Flattening
// quadratic Béziers", 2019). Tight turns get short pieces and the straight stretches around them
// long ones, so a curve needs far fewer pieces than equal parameter steps would give it, and a
// curve that strays no further than the tolerance from its chord stays one piece. Only the tip of
// a turn a few times tighter than the tolerance may stray further (see kTipFrom).

#include "movie/geometry.h"

namespace movie {

// What cutting a curve takes, whatever the tolerance: found once per curve and kept with it.
struct CurveCut {
    double stray = 0;  // how far the curve strays from its chord at most
    double bend = 0;   // |from - 2 control + to|, for curves cut in equal parameter steps
    // Where the curve's ends fall on the parabola's integral, and the parabola's scale; a curve
    // that is nearly a straight line, or doubles back on it, is cut in equal steps instead.
    double a0 = 0, a2 = 0, sqrtScale = 0;
    bool even = true;
};

CurveCut CutOf(Point from, Point control, Point to);

// How many straight pieces keep a curve within `tolerance`, capped so that a hostile curve
// cannot ask for millions.
int PiecesFor(const CurveCut& cut, double tolerance);

// PiecesFor the quadratic's own cut.
int QuadraticPieces(Point from, Point control, Point to, double tolerance);

// Appends the points after `from` (ending with `to`) to `out`.
void FlattenQuadratic(Point from, Point control, Point to, double tolerance, Polyline& out);

// Writes the `pieces` points after `from`, ending with `to`, from `out` on. The points depend
// on the curve and the piece count alone.
void FlattenQuadraticInto(Point from, Point control, Point to, const CurveCut& cut, int pieces,
                          Point* out);

constexpr int kMaxCurvePieces = 256;

}  // namespace movie

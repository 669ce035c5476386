#pragma once
// Quadratic curves as straight segments, no point further than a tolerance from the curve.

#include "movie/render/geometry.h"

namespace movie {

// How much a quadratic bends, |from - 2 control + to|: what its pieces follow, whatever the
// tolerance.
double QuadraticBend(Point from, Point control, Point to);

// How many straight pieces keep a quadratic of `bend` within `tolerance`, capped so that a
// hostile curve cannot ask for millions.
int PiecesForBend(double bend, double tolerance);

// PiecesForBend of the quadratic's own bend.
int QuadraticPieces(Point from, Point control, Point to, double tolerance);

// Appends the points after `from` (ending with `to`) to `out`.
void FlattenQuadratic(Point from, Point control, Point to, double tolerance, Polyline& out);

// Writes the `pieces` points after `from`, ending with `to`, from `out` on.
void FlattenQuadraticInto(Point from, Point control, Point to, int pieces, Point* out);

constexpr int kMaxCurvePieces = 256;

}  // namespace movie

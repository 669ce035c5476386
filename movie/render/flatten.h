#pragma once
// Quadratic curves as straight segments, no point further than a tolerance from the curve.

#include "movie/render/geometry.h"

namespace movie {

// How many straight pieces keep a quadratic within `tolerance`, capped so that a hostile curve
// cannot ask for millions.
int QuadraticPieces(Point from, Point control, Point to, double tolerance);

// Appends the points after `from` (ending with `to`) to `out`.
void FlattenQuadratic(Point from, Point control, Point to, double tolerance, Polyline& out);

constexpr int kMaxCurvePieces = 256;

}  // namespace movie

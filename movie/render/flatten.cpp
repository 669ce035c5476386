#include "movie/render/flatten.h"

#include <algorithm>
#include <cmath>

namespace movie {

double QuadraticBend(Point from, Point control, Point to) {
    const double ddx = from.x - 2 * control.x + to.x;
    const double ddy = from.y - 2 * control.y + to.y;
    return std::sqrt(ddx * ddx + ddy * ddy);
}

int PiecesForBend(double bend, double tolerance) {
    // With n equal parameter steps a quadratic strays at most its bend / (4 n^2) from its
    // chords.
    if (!std::isfinite(bend) || !(tolerance > 0)) return 1;
    const double pieces = std::ceil(std::sqrt(bend / (4 * tolerance)));
    return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(kMaxCurvePieces)));
}

int QuadraticPieces(Point from, Point control, Point to, double tolerance) {
    return PiecesForBend(QuadraticBend(from, control, to), tolerance);
}

void FlattenQuadratic(Point from, Point control, Point to, double tolerance, Polyline& out) {
    const int pieces = QuadraticPieces(from, control, to, tolerance);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(pieces));
    FlattenQuadraticInto(from, control, to, pieces, out.data() + at);
}

void FlattenQuadraticInto(Point from, Point control, Point to, int pieces, Point* out) {
    for (int i = 1; i < pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        const double u = 1 - t;
        *out++ = {u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                  u * u * from.y + 2 * u * t * control.y + t * t * to.y};
    }
    *out = to;
}

}  // namespace movie

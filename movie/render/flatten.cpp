#include "movie/render/flatten.h"

#include <algorithm>
#include <cmath>

namespace movie {

int QuadraticPieces(Point from, Point control, Point to, double tolerance) {
    // With n equal parameter steps a quadratic strays at most |p0 - 2 p1 + p2| / (4 n^2) from
    // its chords.
    const double ddx = from.x - 2 * control.x + to.x;
    const double ddy = from.y - 2 * control.y + to.y;
    const double bend = std::sqrt(ddx * ddx + ddy * ddy);
    if (!std::isfinite(bend) || !(tolerance > 0)) return 1;
    const double pieces = std::ceil(std::sqrt(bend / (4 * tolerance)));
    return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(kMaxCurvePieces)));
}

void FlattenQuadratic(Point from, Point control, Point to, double tolerance, Polyline& out) {
    const int pieces = QuadraticPieces(from, control, to, tolerance);
    for (int i = 1; i < pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        const double u = 1 - t;
        out.push_back({u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                       u * u * from.y + 2 * u * t * control.y + t * t * to.y});
    }
    out.push_back(to);
}

}  // namespace movie

// Curves cut into straight pieces: close to the curve everywhere, and no more pieces than that
// takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "movie/render/flatten.h"

namespace movie {
namespace {

struct Curve {
    Point from, control, to;
    Point At(double t) const {
        const double u = 1 - t;
        return {u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                u * u * from.y + 2 * u * t * control.y + t * t * to.y};
    }
};

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t =
        length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far the curve strays from the pieces at most, sampled finely.
double FurthestStray(const Curve& curve, const Polyline& pieces) {
    double furthest = 0;
    for (int i = 0; i <= 4000; ++i) {
        const Point p = curve.At(i / 4000.0);
        double nearest = INFINITY;
        for (size_t k = 1; k < pieces.size(); ++k)
            nearest = std::min(nearest, DistanceToSegment(p, pieces[k - 1], pieces[k]));
        furthest = std::max(furthest, nearest);
    }
    return furthest;
}

Polyline Flattened(const Curve& c, double tolerance) {
    Polyline out{c.from};
    FlattenQuadratic(c.from, c.control, c.to, tolerance, out);
    return out;
}

TEST(Flatten, StaysWithinToleranceWithFewPieces) {
    const struct {
        Curve curve;
        double tolerance;
    } cases[] = {
        {{{0, 0}, {50, 100}, {100, 0}}, 0.2},       // symmetric arch
        {{{0, 0}, {50, 100}, {100, 0}}, 0.01},      // the same, finely
        {{{0, 0}, {400, 3}, {10, 6}}, 0.1},         // a hairpin: almost all of it one turn
        {{{0, 0}, {1000, 0}, {1000, 1000}}, 0.25},  // a wide quarter turn
        {{{0, 0}, {3000, 40}, {20, 1}}, 0.1},       // out and nearly back along itself
        {{{0, 0}, {300, 0}, {100, 0}}, 0.1},        // on its chord's line, past its end
        {{{5, 5}, {60, -30}, {5, 5}}, 0.1},         // a loop back to where it started
    };
    for (const auto& [curve, tolerance] : cases) {
        SCOPED_TRACE(curve.control.x);
        const Polyline pieces = Flattened(curve, tolerance);
        EXPECT_EQ(pieces.back().x, curve.to.x);
        EXPECT_EQ(pieces.back().y, curve.to.y);
        EXPECT_LE(FurthestStray(curve, pieces), tolerance * 1.05);
        // Equal parameter steps would need this many pieces to stay as close.
        const double bend = std::hypot(curve.from.x - 2 * curve.control.x + curve.to.x,
                                       curve.from.y - 2 * curve.control.y + curve.to.y);
        const size_t even = static_cast<size_t>(std::ceil(std::sqrt(bend / (4 * tolerance))));
        EXPECT_LE(pieces.size() - 1, even);
    }
}

TEST(Flatten, CutsCrowdWhereTheCurveBends) {
    // Nearly straight at its ends, it turns sharply near its control point.
    const Curve hairpin{{0, 0}, {400, 3}, {10, 6}};
    const Polyline pieces = Flattened(hairpin, 0.1);
    ASSERT_GE(pieces.size(), 5u);
    double shortest = INFINITY, longest = 0;
    for (size_t k = 1; k < pieces.size(); ++k) {
        const double length =
            std::hypot(pieces[k].x - pieces[k - 1].x, pieces[k].y - pieces[k - 1].y);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    EXPECT_GT(longest, 4 * shortest);
    const double bend = std::hypot(0 - 800 + 10, 0 - 6 + 6);
    EXPECT_LT(static_cast<double>(pieces.size() - 1), 0.6 * std::ceil(std::sqrt(bend / 0.4)));
}

TEST(Flatten, ShallowCurvesStayWholeAndHostileOnesAreCapped) {
    // Its control point 0.4 from the chord: the curve strays 0.2 at most.
    EXPECT_EQ(QuadraticPieces({0, 0}, {50, 0.4}, {100, 0}, 0.2), 1);
    EXPECT_GT(QuadraticPieces({0, 0}, {50, 0.5}, {100, 0}, 0.2), 1);
    EXPECT_EQ(QuadraticPieces({0, 0}, {50, 0}, {100, 0}, 0.2), 1);  // straight
    EXPECT_EQ(QuadraticPieces({0, 0}, {0, 1e30}, {100, 0}, 0.2), kMaxCurvePieces);
    EXPECT_EQ(QuadraticPieces({0, 0}, {std::nan(""), 0}, {100, 0}, 0.2), 1);
    EXPECT_EQ(QuadraticPieces({0, 0}, {50, 100}, {100, 0}, 0), 1);
}

}  // namespace
}  // namespace movie

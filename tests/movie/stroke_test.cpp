/*
 * Checks the outlines that StrokePolyline builds for a line by asking which points they cover, not
 * by comparing vertices. Winding and Covers turn the returned polygons into a yes or no for a
 * probe point. Hand-picked probes pin down each cap, join and degenerate input, while random lines
 * are judged against PieceModel, which works out the same stroke as a union of convex pieces. The
 * remaining tests bound the number of points and the error of round parts, and the size of the
 * outline for a very long line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "movie/render/stroke.h"

namespace movie {
namespace {

// Sum of the winding numbers of all polygons round q; the stroke covers q when it is not 0.
int Winding(const std::vector<Polyline>& polygons, Point q) {
    // Counts the edges that cross the ray from q towards positive x: plus one for an edge going up
    // in y with q on its left, minus one for an edge going down with q on its right.
    int winding = 0;
    for (const Polyline& poly : polygons) {
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
            // Each edge includes its lower end and leaves out its upper one, so a vertex level
            // with q is not counted twice, and horizontal edges count nothing.
            if (a.y <= q.y && b.y > q.y && side > 0) ++winding;
            if (a.y > q.y && b.y <= q.y && side < 0) --winding;
        }
    }
    return winding;
}

bool Covers(const std::vector<Polyline>& polygons, Point q) {
    return Winding(polygons, q) != 0;
}

// Gives both ends the same cap; only the random test sets them apart.
StrokeStyle Style(double width, CapStyle cap, JoinStyle join, double miterLimit = 3) {
    StrokeStyle style;
    style.width = width;
    style.startCap = cap;
    style.endCap = cap;
    style.join = join;
    style.miterLimit = miterLimit;
    return style;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One probe of one stroke; the name is printed on failure, since the loop shares a single EXPECT
// between the cases.
struct CoverCase {
    std::string name;
    Polyline line;
    StrokeStyle style;
    Point probe;
    bool covered;
};

const Polyline kHorizontal{{0, 0}, {10, 0}};
const Polyline kCorner{{0, 0}, {10, 0}, {10, 10}};  // left turn; outer corner at (11,-1)
const Polyline kSharp{{0, 0}, {10, 0}, {0, 1}};     // miter length about 20 half widths
// The last point repeats the first, which makes a ring: the corner at (0,0) then gets a join
// instead of two caps.
const Polyline kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// Turns by 180 degrees at (10,0), where a miter would be infinitely long.
const Polyline kReversal{{0, 0}, {10, 0}, {5, 0}};

// Strokes that draw anything here have width 2, so edges lie 1 from the line and probes sit just
// either side of them.
TEST(StrokeTest, CoversWhatEachCapAndJoinDraws) {
    using C = CapStyle;
    using J = JoinStyle;
    // At the corner of kCorner the bevel runs from (10,-1) to (11,0), so (10.4,-0.4) is inside it
    // and (10.9,-0.9) is not. The round join reaches 1 from (10,0): (10.6,-0.6) is 0.85 away,
    // (10.8,-0.8) is 1.13. For kSharp the bevel edge at y = -0.5 lies near x = 10.025, which is
    // why that probe is at 10.01.
    const std::vector<CoverCase> cases = {
        {"body inside", kHorizontal, Style(2, C::None, J::Round), {5, 0.9}, true},
        {"body above", kHorizontal, Style(2, C::None, J::Round), {5, 1.1}, false},
        {"body below", kHorizontal, Style(2, C::None, J::Round), {5, -1.1}, false},
        {"round cap reach", kHorizontal, Style(2, C::Round, J::Round), {-0.9, 0}, true},
        {"round cap beyond", kHorizontal, Style(2, C::Round, J::Round), {-1.1, 0}, false},
        {"round cap corner", kHorizontal, Style(2, C::Round, J::Round), {10.8, 0.8}, false},
        {"round cap far end", kHorizontal, Style(2, C::Round, J::Round), {10.9, 0}, true},
        {"square cap corner", kHorizontal, Style(2, C::Square, J::Round), {-0.9, 0.9}, true},
        {"square cap beyond", kHorizontal, Style(2, C::Square, J::Round), {-1.1, 0}, false},
        {"square cap far end", kHorizontal, Style(2, C::Square, J::Round), {10.9, -0.9}, true},
        {"no cap", kHorizontal, Style(2, C::None, J::Round), {-0.1, 0}, false},
        {"no cap far end", kHorizontal, Style(2, C::None, J::Round), {10.1, 0}, false},
        {"miter corner", kCorner, Style(2, C::None, J::Miter), {10.9, -0.9}, true},
        {"bevel corner", kCorner, Style(2, C::None, J::Bevel), {10.9, -0.9}, false},
        {"bevel inside cut", kCorner, Style(2, C::None, J::Bevel), {10.4, -0.4}, true},
        {"round within radius", kCorner, Style(2, C::None, J::Round), {10.6, -0.6}, true},
        {"round beyond radius", kCorner, Style(2, C::None, J::Round), {10.8, -0.8}, false},
        {"inner corner", kCorner, Style(2, C::None, J::Bevel), {9.1, 0.9}, true},
        // A right angle needs a limit of sqrt(2) half widths.
        {"miter at limit 1.5", kCorner, Style(2, C::None, J::Miter, 1.5), {10.9, -0.9}, true},
        {"miter over limit 1.4", kCorner, Style(2, C::None, J::Miter, 1.4), {10.9, -0.9}, false},
        {"sharp miter", kSharp, Style(2, C::None, J::Miter, 100), {20, -0.5}, true},
        {"sharp miter falls back", kSharp, Style(2, C::None, J::Miter, 3), {11, -0.5}, false},
        {"sharp bevel stays", kSharp, Style(2, C::None, J::Miter, 3), {10.01, -0.5}, true},
        {"ring side", kSquare, Style(2, C::None, J::Round), {0.5, 5}, true},
        {"ring centre", kSquare, Style(2, C::None, J::Round), {5, 5}, false},
        {"ring closing corner mitred", kSquare, Style(2, C::None, J::Miter), {-0.9, -0.9}, true},
        {"ring closing corner bevelled", kSquare, Style(2, C::None, J::Bevel), {-0.9, -0.9}, false},
        {"reversal rounded ahead", kReversal, Style(2, C::None, J::Round), {10.9, 0}, true},
        {"reversal bevel flat", kReversal, Style(2, C::None, J::Bevel), {10.1, 0}, false},
        {"reversal keeps body", kReversal, Style(2, C::None, J::Miter), {7, 0.9}, true},
        {"dot round", {{3, 4}}, Style(2, C::Round, J::Round), {3.6, 4.6}, true},
        {"dot round corner", {{3, 4}}, Style(2, C::Round, J::Round), {3.8, 4.8}, false},
        {"dot square corner", {{3, 4}}, Style(2, C::Square, J::Round), {3.9, 3.1}, true},
        {"dot square beyond", {{3, 4}}, Style(2, C::Square, J::Round), {4.1, 4}, false},
        {"dot without caps", {{3, 4}}, Style(2, C::None, J::Round), {3, 4}, false},
        {"repeated points dot",
         {{3, 4}, {3, 4}, {3, 4}},
         Style(2, C::Round, J::Round),
         {3, 4.9},
         true},
        {"zero width", kHorizontal, Style(0, C::Round, J::Round), {5, 0}, false},
        {"negative width", kHorizontal, Style(-2, C::Round, J::Round), {5, 0}, false},
        {"NaN width", kHorizontal, Style(kNaN, C::Round, J::Round), {5, 0}, false},
        {"NaN point dropped",
         {{0, 0}, {kNaN, 3}, {10, 0}},
         Style(2, C::None, J::Miter),
         {5, 0.9},
         true},
        {"NaN point leaves no spike",
         {{0, 0}, {kNaN, 3}, {10, 0}},
         Style(2, C::None, J::Miter),
         {5, 1.1},
         false},
        {"infinite point dropped",
         {{0, 0}, {10, 0}, {kInf, 0}},
         Style(2, C::None, J::Miter),
         {10.1, 0},
         false},
        {"zero-length segment ignored",
         {{0, 0}, {10, 0}, {10, 0}, {10, 10}},
         Style(2, C::None, J::Miter),
         {10.9, -0.9},
         true},
    };
    for (const CoverCase& c : cases) {
        const auto polygons = StrokePolyline(c.line, c.style, 0.01);
        EXPECT_EQ(Covers(polygons, c.probe), c.covered) << c.name;
    }
}

TEST(StrokeTest, ProducesNothingWithoutAnythingToDraw) {
    const StrokeStyle round = Style(2, CapStyle::Round, JoinStyle::Round);
    EXPECT_TRUE(StrokePolyline({}, round, 0.1).empty());
    // Neither point is finite, so none is left, not even for a dot.
    EXPECT_TRUE(StrokePolyline({{kNaN, 0}, {0, kInf}}, round, 0.1).empty());
    EXPECT_TRUE(
        StrokePolyline(kHorizontal, Style(0, CapStyle::Round, JoinStyle::Round), 0.1).empty());
    // A single point is drawn by its caps alone.
    EXPECT_TRUE(StrokePolyline({{1, 1}}, Style(2, CapStyle::None, JoinStyle::Round), 0.1).empty());
}

// A dot of width 20 is a circle of radius 10. Its vertices must lie on the circle, and the middle
// of each edge, where a chord is farthest from the arc, may fall short by the tolerance at most.
// At 0.5 an edge can span about 0.635 radians, so a full turn takes at least 10 edges.
TEST(StrokeTest, RoundPartsStayWithinTolerance) {
    for (double tolerance : {0.5, 0.05, 0.001}) {
        const auto dot =
            StrokePolyline({{0, 0}}, Style(20, CapStyle::Round, JoinStyle::Round), tolerance);
        ASSERT_EQ(dot.size(), 1u);
        const Polyline& circle = dot[0];
        ASSERT_GE(circle.size(), 4u);
        for (size_t i = 0; i < circle.size(); ++i) {
            const Point a = circle[i], b = circle[(i + 1) % circle.size()];
            EXPECT_NEAR(std::hypot(a.x, a.y), 10, 1e-9);
            const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            EXPECT_GE(std::hypot(mid.x, mid.y), 10 - tolerance - 1e-9) << tolerance;
        }
    }
    // A nonsensical tolerance still gives a bounded, round-looking outline.
    for (double tolerance : {0.0, -1.0, kNaN, 1e-300}) {
        const auto dot =
            StrokePolyline({{0, 0}}, Style(20, CapStyle::Round, JoinStyle::Round), tolerance);
        ASSERT_EQ(dot.size(), 1u);
        EXPECT_GE(dot[0].size(), 8u);
        // The points needed grow with the inverse square root of the tolerance, so taking 1e-300
        // at its word would ask for some 1e150 of them.
        EXPECT_LE(dot[0].size(), 5000u);
    }
}

// Independent description of the stroke: a point is inside when it is inside one of the convex
// pieces the stroke is made of. Each piece reports how deep the point lies in it (negative when
// outside), so points too close to the edge to judge can be skipped.
class PieceModel {
  public:
    // Needs at least two points and no two equal neighbours, because dir divides by the segment
    // length. For a closed line the last point must repeat the first.
    PieceModel(Polyline pts, const StrokeStyle& style, bool closed) : style_(style) {
        const double h = style.width / 2;
        // Drops the repeated point; from here on indices wrap modulo n, and the last segment leads
        // back to point 0.
        if (closed) pts.pop_back();
        const size_t n = pts.size();
        const size_t segments = closed ? n : n - 1;
        auto dir = [&](size_t i) {
            const Point a = pts[i % n], b = pts[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            return Point{(b.x - a.x) / len, (b.y - a.y) / len};
        };
        for (size_t i = 0; i < segments; ++i) {
            // The normal is already scaled to half the width, so adding and subtracting it gives
            // the two long sides of the segment's rectangle.
            const Point d = dir(i), nrm{-d.y * h, d.x * h};
            Point a = pts[i], b = pts[(i + 1) % n];
            // A square cap is the end rectangle made longer by half the width: from (0,0) to
            // (10,0) at width 2 it spans x from -1 to 11. A line of one segment can take both
            // extensions.
            if (!closed && i == 0 && style.startCap == CapStyle::Square) {
                a = {a.x - d.x * h, a.y - d.y * h};
            }
            if (!closed && i + 1 == segments && style.endCap == CapStyle::Square) {
                b = {b.x + d.x * h, b.y + d.y * h};
            }
            polygons_.push_back({{a.x + nrm.x, a.y + nrm.y},
                                 {b.x + nrm.x, b.y + nrm.y},
                                 {b.x - nrm.x, b.y - nrm.y},
                                 {a.x - nrm.x, a.y - nrm.y}});
        }
        // An open line has joins at its inner points only; a closed one has them at all points,
        // and point 0 joins the last segment to the first.
        for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
            const Point v = pts[i], din = dir(i == 0 ? n - 1 : i - 1), dout = dir(i);
            // At the corner (10,0) of kCorner, the round sector is the quarter disc with x >= 10
            // and y <= 0.
            if (style.join == JoinStyle::Round) {
                // The sector between the two outer sides: ahead of the first segment's end and
                // behind the second one's start.
                sectors_.push_back({v, din, {-dout.x, -dout.y}});
                continue;
            }
            // The wedge sits on the side the line turns away from.
            const double side = din.x * dout.y - din.y * dout.x > 0 ? -h : h;
            const Point a{v.x - din.y * side, v.y + din.x * side};
            const Point b{v.x - dout.y * side, v.y + dout.x * side};
            // By the half-angle formula, ratio is 1 / cos(turn / 2), the miter length in half
            // widths. A right angle has cosTurn 0 and so gives 1.414.
            const double cosTurn = din.x * dout.x + din.y * dout.y;
            const double ratio = 1 / std::sqrt((1 + cosTurn) / 2);
            if (style.join == JoinStyle::Miter && ratio <= style.miterLimit) {
                // The midpoint of a and b lies h * cos(turn / 2) from v and the tip h / cos(turn /
                // 2), hence the factor ratio squared. With h = 1 at kCorner, the offset (0.5,-0.5)
                // times 2 puts the tip at (11,-1).
                const double mx = (a.x + b.x) / 2 - v.x, my = (a.y + b.y) / 2 - v.y;
                const double k = ratio * ratio;
                polygons_.push_back({v, a, {v.x + mx * k, v.y + my * k}, b});
            } else {
                polygons_.push_back({v, a, b});
            }
        }
        // A round cap is a half disc, written as a sector whose two directions are the same.
        if (!closed) {
            const Point first = dir(0), last = dir(segments - 1);
            if (style.startCap == CapStyle::Round) {
                sectors_.push_back({pts.front(), {-first.x, -first.y}, {-first.x, -first.y}});
            }
            if (style.endCap == CapStyle::Round) sectors_.push_back({pts.back(), last, last});
        }
    }

    // Takes the deepest piece, and within a piece the nearest boundary. The sign is right for the
    // union, but the size can be too small: a point on the seam of two pieces gets about 0 though
    // it lies well inside the stroke. That only makes the caller skip more points.
    double Depth(Point q) const {
        double best = -std::numeric_limits<double>::infinity();
        for (const Sector& s : sectors_) {
            const Point u{q.x - s.centre.x, q.y - s.centre.y};
            best = std::max(best, std::min({style_.width / 2 - std::hypot(u.x, u.y),
                                            u.x * s.side1.x + u.y * s.side1.y,
                                            u.x * s.side2.x + u.y * s.side2.y}));
        }
        for (const Polyline& poly : polygons_) best = std::max(best, ConvexDepth(poly, q));
        return best;
    }

  private:
    // Smallest signed distance from q to the lines through the edges. The sign of the area evens
    // out the vertex order, so the pieces may be listed either way round.
    static double ConvexDepth(const Polyline& poly, Point q) {
        double area = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            area += a.x * b.y - b.x * a.y;
        }
        // Where the line runs straight on, a and b coincide and the wedge has no area; it must not
        // count as a piece, or its sign would be meaningless.
        if (std::abs(area) < 1e-12) return -std::numeric_limits<double>::infinity();
        const double orient = area > 0 ? 1 : -1;
        double depth = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len == 0) continue;
            const double cross = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
            depth = std::min(depth, orient * cross / len);
        }
        return depth;
    }

    // The part of the disc round `centre` on the positive side of both directions.
    struct Sector {
        // Both sides are unit vectors, so the dot products in Depth are distances and can be
        // compared with the radius term.
        Point centre, side1, side2;
    };

    StrokeStyle style_;
    std::vector<Polyline> polygons_;
    std::vector<Sector> sectors_;
};

// Random lines full of sharp turns, reversals, crossings and segments shorter than the width:
// wherever the pieces overlap, the outline must still wind the same way, or overlaps would cancel
// into holes.
TEST(StrokeTest, MatchesTheUnionOfItsPiecesOnRandomLines) {
    // The fixed seed makes a failing trial number repeatable with the same standard library.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(0, 20), width(0.5, 8), limit(1, 6);
    std::uniform_int_distribution<int> count(2, 8), capPick(0, 2), joinPick(0, 2);
    const double tolerance = 0.01;
    int checked = 0;
    for (int trial = 0; trial < 300; ++trial) {
        Polyline line;
        const int points = count(rng);
        for (int i = 0; i < points; ++i) line.push_back({coord(rng), coord(rng)});
        // Every third trial is closed if it has three points or more. The model then leaves out
        // the caps, although the style still names some.
        const bool closed = trial % 3 == 0 && points >= 3;
        if (closed) line.push_back(line.front());
        StrokeStyle style;
        style.width = width(rng);
        // The casts rely on the picks 0 to 2 being valid values of both enums; an added style
        // needs a wider range to be tried.
        style.startCap = static_cast<CapStyle>(capPick(rng));
        style.endCap = static_cast<CapStyle>(capPick(rng));
        style.join = static_cast<JoinStyle>(joinPick(rng));
        style.miterLimit = limit(rng);

        const auto polygons = StrokePolyline(line, style, tolerance);
        const PieceModel model(line, style, closed);
        // Reaches 6 past the coordinates, more than the largest half width of 4, so the outside is
        // probed too.
        std::uniform_real_distribution<double> probe(-6, 26);
        for (int s = 0; s < 400; ++s) {
            const Point q{probe(rng), probe(rng)};
            const double depth = model.Depth(q);
            // Flattened arcs may stray from the true curve by the tolerance, so nearer to an edge
            // than that either answer is acceptable.
            if (std::abs(depth) < tolerance + 1e-6) continue;
            const int winding = Winding(polygons, q);
            ASSERT_EQ(winding != 0, depth > 0)
                << "trial " << trial << " at " << q.x << "," << q.y << " depth " << depth;
            // One sign everywhere, so several strokes can share one non-zero fill.
            ASSERT_LE(winding, 0) << "trial " << trial;
            ++checked;
        }
    }
    // Of 120000 probes this many must really be compared; otherwise the skip above could leave the
    // test passing on next to nothing.
    EXPECT_GT(checked, 50000);
}

// Neighbouring points are 1 apart in x and alternate between y = 0 and y = 3, so each inner point
// is a sharp turn.
TEST(StrokeTest, LongLinesGiveOutlinesInProportion) {
    Polyline zigzag;
    const size_t n = 200000;
    zigzag.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        zigzag.push_back({static_cast<double>(i), static_cast<double>((i % 2) * 3)});
    }
    for (JoinStyle join : {JoinStyle::Round, JoinStyle::Bevel, JoinStyle::Miter}) {
        const auto polygons = StrokePolyline(zigzag, Style(2, CapStyle::Round, join, 10), 0.1);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_LT(polygons[0].size(), 10 * n);
        // The middle of the segment from (100000,0) to (100001,3).
        EXPECT_TRUE(Covers(polygons, {n / 2.0 + 0.5, 1.5}));
        // Misses even the miter: cosTurn is -0.8, so the tip reaches 3.16 below (100000,0), within
        // the limit of 10, but at y = -2 it is only 0.39 wide to either side and the probe is 0.5
        // away.
        EXPECT_FALSE(Covers(polygons, {n / 2.0 + 0.5, -2}));
    }
}

}  // namespace
}  // namespace movie

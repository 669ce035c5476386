#include "movie/render/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The outline of an open line is one polygon: along the left side of the line, round the end
// cap, back along the left side of the reversed line (the original's right side), round the start
// cap. At a joint the outer side gets the join shape and the inner side goes through the joint
// itself (or, where both segments are long enough, cuts the corner where the two sides cross).
// Filled with the non-zero rule, this outline winds exactly as the union of one rectangle per
// segment, one join wedge per joint and the two caps, all oriented alike: overlaps add up and never
// cancel, whatever the line does (sharp turns, U-turns, crossings, segments shorter than the
// width). A closed line gives its two sides as two polygons for the same reason.

namespace movie {
namespace {

Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
Point operator*(Point a, double k) {
    return {a.x * k, a.y * k};
}
double Dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
double Cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}
// A quarter turn towards the left of a travel direction (for y pointing up).
Point Left(Point d) {
    return {-d.y, d.x};
}
double Length(Point a) {
    return std::sqrt(Dot(a, a));
}

// Far beyond any raster; below it, differences and offsets of coordinates never overflow.
constexpr double kMaxCoordinate = 1e150;
bool IsUsable(Point p) {
    return std::abs(p.x) < kMaxCoordinate && std::abs(p.y) < kMaxCoordinate;
}

// Even the finest tolerance must not turn one arc into millions of points.
constexpr double kMinArcStep = 2 * std::numbers::pi / 4096;
// Coarser than this, a round cap would not look round at all.
constexpr double kMaxArcStep = std::numbers::pi / 2;

// Segments shorter than this fraction of the half width have no meaningful direction; their
// removal moves the outline by less than any raster can show.
constexpr double kMinSegmentRatio = 1e-6;

struct Segment {
    Point dir;  // unit length
    double length = 0;
};

class OutlineBuilder {
  public:
    OutlineBuilder(const StrokeStyle& style, double halfWidth, double tolerance)
        : style_(style), half_(halfWidth), arcStep_(ArcStep(halfWidth, tolerance)) {}

    // Left side of the open line pts, from its first point to the end of its last segment.
    void Side(const std::vector<Point>& pts, const std::vector<Segment>& segs,
              Polyline& out) const {
        out.push_back(pts.front() + Left(segs.front().dir) * half_);
        for (size_t i = 1; i + 1 < pts.size(); ++i) Joint(pts[i], segs[i - 1], segs[i], true, out);
        out.push_back(pts.back() + Left(segs.back().dir) * half_);
    }

    // Left side of a closed loop whose last segment runs from pts.back() to pts.front(). The
    // joint at `throughJoint` never cuts its inner corner: if every joint of a small, thick loop
    // did, the cut corners could all overlap in the middle and clear it.
    void LoopSide(const std::vector<Point>& pts, const std::vector<Segment>& segs,
                  size_t throughJoint, Polyline& out) const {
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            Joint(pts[i], segs[(i + n - 1) % n], segs[i], i != throughJoint, out);
        }
    }

    // The cap at p for a line arriving in direction d: from the left side round to the right.
    void Cap(Point p, Point d, CapStyle cap, Polyline& out) const {
        const Point left = Left(d);
        switch (cap) {
            case CapStyle::None:
                break;
            case CapStyle::Square:
                out.push_back(p + (left + d) * half_);
                out.push_back(p + (d - left) * half_);
                break;
            case CapStyle::Round:
                ArcBetween(p, left, -std::numbers::pi, out);
                break;
        }
    }

  private:
    static double ArcStep(double half, double tolerance) {
        if (!(tolerance > 0)) tolerance = half * 0.01;
        if (tolerance >= half) return kMaxArcStep;
        // A chord spanning `step` strays half * (1 - cos(step / 2)) from its arc.
        return std::clamp(2 * std::acos(1 - tolerance / half), kMinArcStep, kMaxArcStep);
    }

    // Walking along the left offset of a line that turns at v.
    void Joint(Point v, const Segment& before, const Segment& after, bool mayCutCorner,
               Polyline& out) const {
        const Point din = before.dir, dout = after.dir;
        const Point a = Left(din), b = Left(dout);
        const double cross = Cross(din, dout), dot = Dot(din, dout);
        if (cross == 0 && dot > 0) {  // straight on: both offsets meet
            out.push_back(v + a * half_);
            return;
        }
        // The left side is outside when the line turns right. A reversal counts as outside on
        // both sides, so each side rounds it off ahead of the joint.
        const bool outer = cross < 0 || (cross == 0 && dot < 0);
        if (!outer) {
            // The two inner sides cross at h * tan(turn / 2) before and after the joint. The
            // corner cut there lies inside both segments' rectangles when each segment reaches
            // past it and past the other's end corner (h * sin(turn) away), so the outline may
            // skip the detour through the joint and save two edges per joint of a smooth curve.
            const double reach = half_ * std::max(std::abs(cross) / (1 + dot), std::abs(cross));
            if (mayCutCorner && 1 + dot > 0 && reach <= before.length && reach <= after.length) {
                out.push_back(v + (a + b) * (half_ / (1 + dot)));
                return;
            }
            out.push_back(v + a * half_);
            out.push_back(v);
            out.push_back(v + b * half_);
            return;
        }
        out.push_back(v + a * half_);
        switch (style_.join) {
            case JoinStyle::Bevel:
                break;
            case JoinStyle::Miter: {
                // Distance from the joint to the miter tip over the half width is
                // 1 / cos(turn / 2), and cos^2(turn / 2) = (1 + dot) / 2.
                const double limit = style_.miterLimit;
                if (limit >= 1 && 2 <= limit * limit * (1 + dot)) {
                    out.push_back(v + (a + b) * (half_ / (1 + dot)));
                }
                break;
            }
            case JoinStyle::Round:
                ArcBetween(v, a, -std::atan2(std::abs(cross), dot), out);
                break;
        }
        out.push_back(v + b * half_);
    }

    // Points strictly inside the arc round c from direction `from`, turning by `sweep`.
    void ArcBetween(Point c, Point from, double sweep, Polyline& out) const {
        const int steps = static_cast<int>(std::ceil(std::abs(sweep) / arcStep_));
        if (steps < 2) return;
        const double step = sweep / steps;
        const double cs = std::cos(step), sn = std::sin(step);
        Point r = from;
        for (int k = 1; k < steps; ++k) {
            r = {r.x * cs - r.y * sn, r.x * sn + r.y * cs};
            out.push_back(c + r * half_);
        }
    }

    const StrokeStyle& style_;
    double half_;
    double arcStep_;
};

// The finite points, with near-zero-length segments removed; `closed` tells whether the line ends
// where it began, in which case the repeated end point is dropped too.
std::vector<Point> UsablePoints(const Polyline& line, double minLength, bool& closed) {
    std::vector<Point> pts;
    pts.reserve(line.size());
    const Point* first = nullptr;
    const Point* last = nullptr;
    for (const Point& p : line) {
        if (!IsUsable(p)) continue;
        if (!first) first = &p;
        last = &p;
        if (pts.empty() || Length(p - pts.back()) > minLength) {
            pts.push_back(p);
        }
    }
    closed = first && first != last && first->x == last->x && first->y == last->y;
    if (closed) {
        while (pts.size() > 1 && Length(pts.back() - pts.front()) <= minLength) {
            pts.pop_back();
        }
    }
    return pts;
}

std::vector<Segment> Segments(const std::vector<Point>& pts, bool closed) {
    std::vector<Segment> segs;
    const size_t n = pts.size();
    segs.reserve(n);
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const Point d = pts[(i + 1) % n] - pts[i];
        const double length = Length(d);
        segs.push_back({d * (1 / length), length});
    }
    return segs;
}

// The segments of the same line walked backwards.
void Reverse(std::vector<Point>& pts, std::vector<Segment>& segs) {
    std::reverse(pts.begin(), pts.end());
    std::reverse(segs.begin(), segs.end());
    for (Segment& s : segs) s.dir = s.dir * -1;
}

}  // namespace

std::vector<Polyline> StrokePolyline(const Polyline& line, const StrokeStyle& style,
                                     double tolerance) {
    const double half = style.width / 2;
    if (!(half > 0) || half >= kMaxCoordinate) return {};
    bool closed = false;
    std::vector<Point> pts = UsablePoints(line, half * kMinSegmentRatio, closed);
    if (pts.empty()) return {};

    const OutlineBuilder builder(style, half, tolerance);
    std::vector<Polyline> result;
    if (pts.size() == 1) {
        // A dot: the two caps of a segment of no length, laid along the x axis.
        if (style.startCap == CapStyle::None && style.endCap == CapStyle::None) return {};
        const Point p = pts.front(), east{1, 0}, west{-1, 0};
        Polyline dot;
        dot.push_back(p + Left(east) * half);
        builder.Cap(p, east, style.endCap, dot);
        dot.push_back(p + Left(west) * half);
        builder.Cap(p, west, style.startCap, dot);
        result.push_back(std::move(dot));
        return result;
    }

    std::vector<Segment> segs = Segments(pts, closed);
    if (closed) {
        Polyline leftSide;
        leftSide.reserve(pts.size() * 3);
        builder.LoopSide(pts, segs, 0, leftSide);
        // The reversed loop starts at the old last point, whose first segment is the closing one.
        Reverse(pts, segs);
        std::rotate(segs.begin(), segs.begin() + 1, segs.end());
        Polyline rightSide;
        rightSide.reserve(pts.size() * 3);
        builder.LoopSide(pts, segs, pts.size() - 1, rightSide);
        result.push_back(std::move(leftSide));
        result.push_back(std::move(rightSide));
        return result;
    }

    Polyline outline;
    outline.reserve(pts.size() * 6);
    builder.Side(pts, segs, outline);
    builder.Cap(pts.back(), segs.back().dir, style.endCap, outline);
    Reverse(pts, segs);
    builder.Side(pts, segs, outline);
    builder.Cap(pts.back(), segs.back().dir, style.startCap, outline);
    result.push_back(std::move(outline));
    return result;
}

}  // namespace movie

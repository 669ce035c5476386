/*
 * Works in two stages that share the lists of curved fill edges and their cuts. Group comes first:
 * it sorts the edges into buckets, boxes them in runs, measures the extent and fills those lists.
 * Flatten then turns a device tolerance into one in shape units and either patches the curves
 * whose piece count changed or hands over to FlattenAll, which rebuilds the points from nothing.
 * Both paths write one point array, with a start and a count per edge, and a scale above zero
 * marks it as usable.
 */
#include "movie/render/shape_geometry.h"

#include <algorithm>
#include <cmath>

#include "movie/render/flatten.h"

namespace movie {

namespace {

// Counting sort of edge indexes by a style index 1..styles; index 0 and out-of-range indexes
// (a hostile file's) land nowhere.
template <class StylesOf>
void Bucket(const std::vector<Edge>& edges, size_t styles, StylesOf stylesOf,
            std::vector<uint32_t>& start, std::vector<uint32_t>& members) {
    // Counts go one slot past their style, so that the running sum leaves start[s] at the first
    // member of s. With two styles of 3 and 1 edges, the counts {0, 0, 3, 1} sum to {0, 0, 3, 4};
    // the second pass makes that {0, 3, 4, 4}, and the shift restores it. The last entry closes
    // the last style's range.
    start.assign(styles + 2, 0);
    for (const Edge& e : edges) {
        stylesOf(e, [&](uint32_t s) {
            if (s >= 1 && s <= styles) ++start[s + 1];
        });
    }
    for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
    members.resize(start.back());
    // stylesOf runs a second time here and must report the same styles as before, or members would
    // land outside their ranges.
    for (uint32_t i = 0; i < edges.size(); ++i) {
        stylesOf(edges[i], [&](uint32_t s) {
            if (s >= 1 && s <= styles) members[start[s]++] = i;
        });
    }
    // The second pass moved each start to the next one's; shift back.
    for (size_t s = start.size() - 1; s > 0; --s) start[s] = start[s - 1];
    start[0] = 0;
}

}  // namespace

double LargestScale(const Matrix& m) {
    // With singular values p >= q, e is p² + q² and det is p * q, so p² is the larger root of t² -
    // e * t + det². Scaling by 3 and 4 gives e = 25 and det = 12, and sqrt((25 + 7) / 2) = 4. The
    // max keeps rounding from putting a negative number under the root when p and q are equal.
    const double e = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double det = std::fabs(m.a * m.d - m.b * m.c);
    return std::sqrt((e + std::sqrt(std::max(0.0, e * e - 4 * det * det))) / 2);
}

void ShapeGeometry::Group(const Shape& shape) {
    // The fills each group draws, as the drawer walks the groups: a group whose end lies
    // within fills already drawn adds none.
    const size_t fills = shape.fills.size();
    std::vector<uint32_t> groupOf(fills + 1, 0);
    uint32_t drawn = 0;
    for (size_t k = 0; k < shape.groups.size(); ++k) {
        // Group ends of 3, 2 and 5 give fills 1 to 3 to group 1, none to group 2, and 4 and 5 to
        // group 3. Clamping to the fill count keeps the writes inside groupOf.
        const uint32_t end = std::min<uint32_t>(shape.groups[k].fillEnd, fills);
        for (uint32_t f = drawn + 1; f <= end; ++f) groupOf[f] = static_cast<uint32_t>(k + 1);
        drawn = std::max(drawn, end);
    }
    fillUsed.assign(fills + 1, false);
    Bucket(
        shape.edges, shape.groups.size(),
        [&](const Edge& e, auto take) {
            if (e.fill0 == e.fill1) return;  // the same fill on both sides bounds nothing
            // A fill of 0 or out of range becomes group 0, which Bucket drops and which is never
            // marked as used.
            const uint32_t g0 = e.fill0 <= fills ? groupOf[e.fill0] : 0;
            const uint32_t g1 = e.fill1 <= fills ? groupOf[e.fill1] : 0;
            if (g0) fillUsed[e.fill0] = true;
            if (g1) fillUsed[e.fill1] = true;
            take(g0);
            // An edge between two fills of one group is listed once; between two groups it is
            // listed in both.
            if (g1 != g0) take(g1);
        },
        groupStart, groupEdges);
    // A curve lies within the bounds of its ends and control point.
    const auto top = [&](uint32_t edge) {
        const Edge& e = shape.edges[edge];
        // A straight edge passes y0 twice, so its control point has no say.
        return std::min({e.y0, e.y1, e.curved ? e.cy : e.y0});
    };
    const auto bottom = [&](uint32_t edge) {
        const Edge& e = shape.edges[edge];
        return std::max({e.y0, e.y1, e.curved ? e.cy : e.y0});
    };
    const auto left = [&](uint32_t edge) {
        const Edge& e = shape.edges[edge];
        return std::min({e.x0, e.x1, e.curved ? e.cx : e.x0});
    };
    const auto right = [&](uint32_t edge) {
        const Edge& e = shape.edges[edge];
        return std::max({e.x0, e.x1, e.curved ? e.cx : e.x0});
    };
    groupRuns.clear();
    runStart.assign(groupStart.size(), 0);
    for (size_t k = 0; k + 1 < groupStart.size(); ++k) {
        runStart[k] = static_cast<uint32_t>(groupRuns.size());
        const uint32_t first = groupStart[k], end = groupStart[k + 1];
        // A group of 70 edges makes runs of 32, 32 and 6. An empty group makes none, and its
        // runStart equals the next one's.
        for (uint32_t run = first; run < end; run += kRunLength) {
            const uint32_t e0 = groupEdges[run];
            EdgeRun bounds{top(e0), bottom(e0), left(e0), right(e0)};
            for (uint32_t i = run; i < std::min(end, run + kRunLength); ++i) {
                bounds.top = std::min(bounds.top, top(groupEdges[i]));
                bounds.bottom = std::max(bounds.bottom, bottom(groupEdges[i]));
                bounds.left = std::min(bounds.left, left(groupEdges[i]));
                bounds.right = std::max(bounds.right, right(groupEdges[i]));
            }
            groupRuns.push_back(bounds);
        }
    }
    // Closes the last group's range, so runStart[k + 1] can be read for it too.
    runStart.back() = static_cast<uint32_t>(groupRuns.size());
    Bucket(
        shape.edges, shape.lines.size(), [](const Edge& e, auto take) { take(e.line); }, lineStart,
        lineEdges);
    Forget();
    // Forget leaves this limit alone, since it holds for the shape however often its points are
    // dropped; a new shape has to clear it here.
    tooFineFrom_ = std::numeric_limits<double>::infinity();
    curved_.clear();
    cuts_.clear();
    extentX0 = extentY0 = 0;
    extentX1 = extentY1 = -1;
    bool any = false;
    for (size_t i = 0; i < shape.edges.size(); ++i) {
        const Edge& e = shape.edges[i];
        // The same test as in FlattenAll, which relies on curved_ listing exactly the curved edges
        // that pass it, in rising order, with cuts_ in step.
        if (e.fill0 == e.fill1) continue;
        const int32_t xs[] = {e.x0, e.x1, e.curved ? e.cx : e.x0};
        const int32_t ys[] = {e.y0, e.y1, e.curved ? e.cy : e.y0};
        const auto [minX, maxX] = std::minmax_element(xs, xs + 3);
        const auto [minY, maxY] = std::minmax_element(ys, ys + 3);
        // The first fill edge replaces the empty box instead of widening it, or the -1 and 0 would
        // count as coordinates.
        extentX0 = any ? std::min<double>(extentX0, *minX) : *minX;
        extentY0 = any ? std::min<double>(extentY0, *minY) : *minY;
        extentX1 = any ? std::max<double>(extentX1, *maxX) : *maxX;
        extentY1 = any ? std::max<double>(extentY1, *maxY) : *maxY;
        any = true;
        if (!e.curved) continue;
        curved_.push_back(static_cast<uint32_t>(i));
        cuts_.push_back(CutOf({static_cast<double>(e.x0), static_cast<double>(e.y0)},
                              {static_cast<double>(e.cx), static_cast<double>(e.cy)},
                              {static_cast<double>(e.x1), static_cast<double>(e.y1)}));
    }
    edgeCount_ = shape.edges.size();
}

void ShapeGeometry::Forget() {
    points_.clear();
    start_.clear();
    count_.clear();
    unused_ = 0;
    flatFor_ = 0;
}

bool ShapeGeometry::Flatten(const Shape& shape, double scale, double tolerance) {
    // However far a shape is zoomed out, its curves stay within kCoarsestInShape of their true
    // course.
    const double inShape = std::min(kCoarsestInShape, tolerance / scale);
    if (!std::isfinite(inShape) || !(inShape > 0)) {
        Forget();
        return false;
    }
    if (!Flat() || edgeCount_ != shape.edges.size()) return FlattenAll(shape, scale, inShape);
    // A curve keeps its place while it needs no more points than it has there; one that needs
    // more moves to the end.
    for (size_t k = 0; k < curved_.size(); ++k) {
        const uint32_t i = curved_[k];
        const int pieces = PiecesFor(cuts_[k], inShape);
        // The same number of pieces means the same points, so they stay as they are.
        if (pieces == count_[i]) continue;
        if (pieces > count_[i]) {
            // Growing from 4 pieces to 6 abandons 4 points and adds 6 at the end; shrinking from 6
            // to 4 stays in place and abandons 2.
            unused_ += count_[i];
            start_[i] = static_cast<uint32_t>(points_.size());
            points_.resize(points_.size() + static_cast<size_t>(pieces));
        } else {
            unused_ += static_cast<size_t>(count_[i] - pieces);
        }
        count_[i] = static_cast<uint16_t>(pieces);
        const Edge& e = shape.edges[i];
        // The address is taken only after the resize, which may have moved the whole array.
        FlattenQuadraticInto({static_cast<double>(e.x0), static_cast<double>(e.y0)},
                             {static_cast<double>(e.cx), static_cast<double>(e.cy)},
                             {static_cast<double>(e.x1), static_cast<double>(e.y1)}, cuts_[k],
                             pieces, points_.data() + start_[i]);
        // Flattened anew, the shape finds out whether it takes too many points, and how many.
        if (points_.size() - unused_ > kMaxPoints) return FlattenAll(shape, scale, inShape);
    }
    // Rebuilding once the abandoned points outnumber the live ones keeps the array to at most
    // about twice what is needed.
    if (unused_ > points_.size() - unused_) return FlattenAll(shape, scale, inShape);
    flatFor_ = scale;
    return true;
}

bool ShapeGeometry::FlattenAll(const Shape& shape, double scale, double inShape) {
    Forget();
    start_.assign(shape.edges.size(), 0);
    count_.assign(shape.edges.size(), 0);
    size_t k = 0;  // the next curved fill edge
    for (size_t i = 0; i < shape.edges.size(); ++i) {
        const Edge& e = shape.edges[i];
        // Set for skipped edges too: with their count of 0, PointsOf gives an empty span.
        start_[i] = static_cast<uint32_t>(points_.size());
        // Edges that bound no fill are only stroked, and strokes flatten on their own.
        if (e.fill0 == e.fill1) continue;
        const Point to{static_cast<double>(e.x1), static_cast<double>(e.y1)};
        if (k < curved_.size() && curved_[k] == i) {
            const int pieces = PiecesFor(cuts_[k], inShape);
            points_.resize(points_.size() + static_cast<size_t>(pieces));
            FlattenQuadraticInto({static_cast<double>(e.x0), static_cast<double>(e.y0)},
                                 {static_cast<double>(e.cx), static_cast<double>(e.cy)}, to,
                                 cuts_[k], pieces, points_.data() + points_.size() - pieces);
            ++k;
        } else {
            // A straight edge needs only its end, as its start is not part of its points.
            points_.push_back(to);
        }
        count_[i] = static_cast<uint16_t>(points_.size() - start_[i]);
        if (points_.size() > kMaxPoints) {
            Forget();
            // Keeps the lowest scale that failed, so TooFineFor can answer for it and larger ones
            // without another attempt.
            tooFineFrom_ = std::min(tooFineFrom_, scale);
            return false;
        }
    }
    flatFor_ = scale;
    return true;
}

// Counts elements in use, not reserved capacity, and takes fillUsed as one bit per fill.
size_t ShapeGeometry::Bytes() const {
    return points_.size() * sizeof(Point) + fillUsed.size() / 8 + count_.size() * sizeof(uint16_t) +
           cuts_.size() * sizeof(CurveCut) + curved_.size() * sizeof(uint32_t) + groupRuns.size() * sizeof(EdgeRun) +
           (start_.size() + groupStart.size() + groupEdges.size() + runStart.size() +
            lineStart.size() + lineEdges.size()) *
               sizeof(uint32_t);
}

}  // namespace movie

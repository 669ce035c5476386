/*
 * Sorts a shape's edges by the fill and line styles they use, and flattens the fill-bounding edges
 * to points at a given scale. Group builds the style index and drops earlier points, so Flatten
 * has to run after it. The scale is recorded only once flattening succeeds; until then it stays 0.
 */
#include "movie/shape_geometry.h"

#include <algorithm>
#include <cmath>

#include "movie/flatten.h"

namespace movie {

namespace {

// Counting sort of edge indexes by a style index 1..styles; index 0 and out-of-range indexes
// (a hostile file's) land nowhere.
template <class StylesOf>
void Bucket(const std::vector<Edge>& edges, size_t styles, StylesOf stylesOf,
            std::vector<uint32_t>& start, std::vector<uint32_t>& members) {
    // Two extra slots let counts go in at s + 1, so style s ends up owning members[start[s]] up
    // to, not including, members[start[s + 1]]. Edges of styles 2, 1, 2 count to 0, 0, 1, 2 and
    // sum to 0, 0, 1, 3.
    start.assign(styles + 2, 0);
    for (const Edge& e : edges) {
        stylesOf(e, [&](uint32_t s) {
            if (s >= 1 && s <= styles) ++start[s + 1];
        });
    }
    for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
    members.resize(start.back());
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

// The larger singular value: e is the sum of the two squared, det their product. Scales 3 and 2
// give e = 13, det = 6, root 5, result 3. The max keeps rounding from making the root's argument
// negative.
double LargestScale(const Matrix& m) {
    const double e = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double det = std::fabs(m.a * m.d - m.b * m.c);
    return std::sqrt((e + std::sqrt(std::max(0.0, e * e - 4 * det * det))) / 2);
}

void ShapeGeometry::Group(const Shape& shape) {
    Bucket(
        shape.edges, shape.fills.size(),
        [](const Edge& e, auto take) {
            take(e.fill0);
            // An edge with the same fill on both sides is listed once.
            if (e.fill1 != e.fill0) take(e.fill1);
        },
        fillStart, fillEdges);
    Bucket(
        shape.edges, shape.lines.size(), [](const Edge& e, auto take) { take(e.line); }, lineStart,
        lineEdges);
    points_.clear();
    start_.clear();
    flatFor_ = 0;
}

bool ShapeGeometry::Flatten(const Shape& shape, double scale, double tolerance) {
    flatFor_ = 0;
    points_.clear();
    start_.assign(shape.edges.size() + 1, 0);
    const double inShape = tolerance / scale;
    // A zero scale gives infinity or NaN and stops here.
    if (!std::isfinite(inShape) || !(inShape > 0)) return false;
    for (size_t i = 0; i < shape.edges.size(); ++i) {
        const Edge& e = shape.edges[i];
        // Edges that bound no fill are only stroked, and strokes flatten on their own.
        if (e.fill0 != e.fill1) {
            const Point to{static_cast<double>(e.x1), static_cast<double>(e.y1)};
            if (e.curved) {
                FlattenQuadratic({static_cast<double>(e.x0), static_cast<double>(e.y0)},
                                 {static_cast<double>(e.cx), static_cast<double>(e.cy)}, to,
                                 inShape, points_);
            } else {
                // Only the end point is stored; an edge's start must come from the edge itself.
                points_.push_back(to);
            }
            if (points_.size() > kMaxPoints) {
                points_.clear();
                start_.clear();
                return false;
            }
        }
        // Set for skipped edges too, giving them an empty range.
        start_[i + 1] = static_cast<uint32_t>(points_.size());
    }
    flatFor_ = scale;
    return true;
}

size_t ShapeGeometry::Bytes() const {
    return points_.size() * sizeof(Point) + (start_.size() + fillStart.size() + fillEdges.size() +
                                             lineStart.size() + lineEdges.size()) *
                                                sizeof(uint32_t);
}

}  // namespace movie

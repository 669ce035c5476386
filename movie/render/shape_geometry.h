#pragma once
// What drawing a shape needs that does not change with where it is drawn: its edges grouped by
// style, and its fill edges flattened in the shape's own space, finely enough for a scale. Kept
// while a shape moves, pans or zooms, it spares every frame the grouping and the flattening of
// every curve again: only the points are carried to the device, and a zoom flattens again only
// the curves that it gives a piece more or less.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "movie/model.h"
#include "movie/render/flatten.h"
#include "movie/geometry.h"

namespace movie {

// The most a matrix stretches any length: its largest singular value.
double LargestScale(const Matrix& m);

class ShapeGeometry {
  public:
    // Groups `shape`'s edges by style; forgets any flattening made for another shape.
    void Group(const Shape& shape);
    // Flattens the fill edges so that no point strays more than `tolerance` device pixels from
    // the true curves under any matrix that stretches by `scale` at most. False, leaving nothing
    // flattened, when that would take more than kMaxPoints: at such a zoom most of the shape lies
    // off the picture, and only the visible curves are worth flattening, frame by frame.
    // Each curve's points depend on its piece count alone, so the points are the same whether
    // they were kept from another scale or made afresh.
    bool Flatten(const Shape& shape, double scale, double tolerance);
    // Whether flattening for `scale` is known to take too many points, found so before.
    bool TooFineFor(double scale) const { return scale >= tooFineFrom_; }
    bool Flat() const { return flatFor_ > 0; }
    // Drops the flattening, so that the shape's curves are flattened where it is drawn.
    void Forget();
    // The largest scale the flattening is good for.
    double FlatFor() const { return flatFor_; }
    // The points of edge `edge` after its start, ending with its end.
    std::span<const Point> PointsOf(uint32_t edge) const {
        return {points_.data() + start_[edge], count_[edge]};
    }

    // Style group k (from 1) draws the fills its own group adds, in one sweep over the edges
    // groupEdges[groupStart[k] .. groupStart[k+1]): each edge bounding any of them, once, in file
    // order. Groups adding no fill of their own have none.
    std::vector<uint32_t> groupStart, groupEdges;
    // Each run of kRunLength edges of a group (the last may be shorter), from the group's first,
    // with the box holding them in the shape's units: where only some rows are drawn, runs
    // wholly above or below them are passed over, and a layer's box is known from its runs.
    // Edges that follow one another in a file mostly outline one thing, so a run's bounds are
    // mostly small. Runs of group k are groupRuns[runStart[k] ..].
    struct EdgeRun {
        int32_t top, bottom, left, right;
    };
    static constexpr uint32_t kRunLength = 32;
    std::vector<EdgeRun> groupRuns;
    std::vector<uint32_t> runStart;
    // A box in the shape's units holding every point of its fill edges and their flattening
    // (curves keep within their ends and control points); empty when there are none.
    double extentX0 = 0, extentY0 = 0, extentX1 = -1, extentY1 = -1;
    // Whether fill style s (from 1) bounds anything.
    std::vector<bool> fillUsed;
    // Line styles 1..n: the indexes of their edges are lineEdges[lineStart[s] .. lineStart[s+1]),
    // in file order.
    std::vector<uint32_t> lineStart, lineEdges;

    size_t Bytes() const;

    static constexpr size_t kMaxPoints = size_t{1} << 21;
    // The coarsest flattening in the shape's own units (twips): a tenth of a pixel at the
    // stage's own size.
    static constexpr double kCoarsestInShape = 2;

  private:
    // Flattens every fill edge anew, leaving no points unused.
    bool FlattenAll(const Shape& shape, double scale, double inShape);

    std::vector<Point> points_;  // twips
    std::vector<uint32_t> start_;
    std::vector<uint16_t> count_;  // points of each edge, from start_
    // The curved fill edges, and how each is cut (see CutOf).
    std::vector<uint32_t> curved_;
    std::vector<CurveCut> cuts_;
    // Points of curves that have since moved to the end of `points_` or lost pieces: once they
    // outnumber the rest, all is flattened anew.
    size_t unused_ = 0;
    size_t edgeCount_ = 0;  // of the shape grouped
    double flatFor_ = 0;
    double tooFineFrom_ = std::numeric_limits<double>::infinity();
};

}  // namespace movie

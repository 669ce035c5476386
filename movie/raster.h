#pragma once
// Scanline conversion of polygons into coverage spans, clipped to a target of width x height
// pixels. Anti-aliased sweeps sample four sub-scanlines a row with sixteen positions a pixel;
// aliased sweeps take one sample at each pixel centre, so a square from (10,10) to (20,20)
// covers exactly pixels 10..19.
//
// Polygons are fed as loose directed segments: a region only has to be closed as a whole, which
// is what a shape's fill edges give us without linking them into contours first.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "movie/geometry.h"

namespace movie {

enum class FillRule : uint8_t { EvenOdd, NonZero };

class Rasterizer {
  public:
    // Starts a new polygon set; keeps the buffers of earlier ones.
    void Reset(int width, int height, bool antiAliased);
    // Anti-aliased masks are sampled at four positions across a pixel rather than sixteen, as
    // the reference pictures show: an edge 95% across a pixel still covers it fully. Reset
    // turns it off.
    void SetCoarseColumns(bool coarse) { coarseColumns_ = coarse; }
    // Narrows the area drawn to columns [x0, x1) and rows [y0, y1) of the target until the next
    // Reset; set it before adding lines.
    void SetClip(int x0, int y0, int x1, int y1);

    // `style` tells apart the regions of one sweep (0 .. styles - 1).
    void AddLine(Point from, Point to, uint32_t style = 0);
    // A line bounding two regions at once: `style` as drawn and `otherStyle` as if drawn from
    // `to` back to `from`. Where two fills share their border, one entry walked once does the
    // work of two.
    void AddSharedLine(Point from, Point to, uint32_t style, uint32_t otherStyle);

    static constexpr uint32_t kNoStyle = UINT32_MAX;
    // A closed polygon: the last point joins the first.
    void AddPolygon(const Polyline& points, uint32_t style = 0);

    bool Empty() const { return segments_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills every style's region under `rule`. Where regions overlap, the highest style wins each
    // sample, so regions that share an edge split its pixels between them without a gap: their
    // coverages add up to what one region would have had.
    //
    // For each row, top to bottom: emit(y, style, x, length, coverage) for every run of pixels a
    // style covers (styles ascending, runs left to right, coverage 1..255), then
    // rowDone(y, first, end) with the columns the row touched.
    template <class Emit, class RowDone>
    void Sweep(FillRule rule, uint32_t styles, Emit&& emit, RowDone&& rowDone);

    // Beyond this many segments a polygon set is cut short rather than grown without bound.
    static constexpr size_t kMaxSegments = size_t{1} << 22;

  private:
    struct Segment {
        double yTop, yBottom, xTop, dxdy;
        int dir;  // +1 drawn downwards, -1 upwards, for `style`; `otherStyle` takes -dir
        uint32_t style, otherStyle;
    };
    struct Crossing {
        double x;
        int dir;
        uint32_t style, otherStyle;
        uint32_t segment;
    };
    struct Run {
        uint32_t style;
        int from, to;  // samples along the row, sixteen a pixel (one when aliased)
    };

    void PrepareSweep(uint32_t styles);
    void CollectCrossings(double sampleY);
    void WalkCrossings(FillRule rule);
    // Moves `style`'s winding by `dir`; answers whether the top style changed.
    bool Wind(FillRule rule, uint32_t style, int dir);
    void AddRun(uint32_t style, double xFrom, double xTo);
    void SortRunsByStyle();
    void Accumulate(const Run& run);
    template <class Emit>
    void EmitStyle(int y, uint32_t style, Emit& emit);

    int width_ = 0, height_ = 0;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    bool antiAliased_ = true;
    bool coarseColumns_ = false;
    double minY_ = 0, maxY_ = 0;
    std::vector<Segment> segments_;
    std::vector<uint32_t> active_;
    std::vector<Crossing> crossings_;
    std::vector<int> winding_;           // per style, zero between sample lines
    std::vector<uint32_t> inside_;       // styles inside at the current point, ascending
    std::vector<Run> runs_;              // of the current row
    std::vector<int32_t> accumulation_;  // per-pixel deltas of coverage, width + 2
    std::vector<uint8_t> coverage_;      // one row of finished coverage
    int touchedMin_ = 0, touchedMax_ = -1;
    size_t nextSegment_ = 0;
};

template <class Emit, class RowDone>
void Rasterizer::Sweep(FillRule rule, uint32_t styles, Emit&& emit, RowDone&& rowDone) {
    if (segments_.empty() || styles == 0) return;
    PrepareSweep(styles);
    const int firstRow = std::max(clipY0_, static_cast<int>(std::floor(minY_)));
    const int endRow = std::min(clipY1_, static_cast<int>(std::ceil(maxY_)));
    const int samples = antiAliased_ ? 4 : 1;
    for (int y = firstRow; y < endRow; ++y) {
        runs_.clear();
        for (int s = 0; s < samples; ++s) {
            CollectCrossings(antiAliased_ ? y + (s + 0.5) / 4 : y + 0.5);
            WalkCrossings(rule);
        }
        if (runs_.empty()) continue;
        SortRunsByStyle();
        int first = width_, end = 0;
        size_t i = 0;
        while (i < runs_.size()) {
            const uint32_t style = runs_[i].style;
            for (; i < runs_.size() && runs_[i].style == style; ++i) Accumulate(runs_[i]);
            first = std::min(first, touchedMin_);
            end = std::max(end, std::min(touchedMax_, width_ - 1) + 1);
            EmitStyle(y, style, emit);
        }
        if (first < end) rowDone(y, first, end);
    }
}

template <class Emit>
void Rasterizer::EmitStyle(int y, uint32_t style, Emit& emit) {
    if (touchedMin_ > touchedMax_) return;
    const int last = std::min(touchedMax_, width_ - 1);
    int32_t running = 0;
    int runStart = -1;
    for (int x = touchedMin_; x <= last; ++x) {
        running += accumulation_[x];
        accumulation_[x] = 0;
        // 4 sub-scanlines x 16 positions = 64 samples a pixel.
        const int value = antiAliased_ ? (running * 255 + 32) >> 6 : running;
        coverage_[x] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        if (coverage_[x] != 0) {
            if (runStart < 0) runStart = x;
        } else if (runStart >= 0) {
            emit(y, style, runStart, x - runStart, &coverage_[runStart]);
            runStart = -1;
        }
    }
    if (runStart >= 0) emit(y, style, runStart, last + 1 - runStart, &coverage_[runStart]);
    for (int x = last + 1; x <= touchedMax_; ++x) accumulation_[x] = 0;
    touchedMin_ = width_ + 2;
    touchedMax_ = -1;
}

}  // namespace movie

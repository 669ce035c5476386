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

    void AddLine(Point from, Point to);
    // A closed polygon: the last point joins the first.
    void AddPolygon(const Polyline& points);

    bool Empty() const { return segments_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Calls emit(y, x, length, coverage) for every run of covered pixels, rows top to bottom and
    // runs left to right; coverage holds `length` values 1..255.
    template <class Emit>
    void Sweep(FillRule rule, Emit&& emit);

    // Beyond this many segments a polygon set is cut short rather than grown without bound.
    static constexpr size_t kMaxSegments = size_t{1} << 22;

  private:
    struct Segment {
        double yTop, yBottom, xTop, dxdy;
        int dir;  // +1 drawn downwards, -1 upwards
    };
    struct Crossing {
        double x;
        int dir;
    };

    void PrepareSweep();
    void CollectCrossings(double sampleY);
    void AccumulateRun(double xFrom, double xTo);
    template <class Emit>
    void EmitRow(int y, Emit& emit);

    int width_ = 0, height_ = 0;
    bool antiAliased_ = true;
    double minY_ = 0, maxY_ = 0;
    std::vector<Segment> segments_;
    std::vector<uint32_t> active_;
    std::vector<Crossing> crossings_;
    std::vector<int32_t> accumulation_;  // per-pixel deltas of coverage, width + 2
    std::vector<uint8_t> coverage_;      // one row of finished coverage
    int touchedMin_ = 0, touchedMax_ = -1;
    size_t nextSegment_ = 0;
};

template <class Emit>
void Rasterizer::Sweep(FillRule rule, Emit&& emit) {
    if (segments_.empty()) return;
    PrepareSweep();
    const int firstRow = std::max(0, static_cast<int>(std::floor(minY_)));
    const int endRow = std::min(height_, static_cast<int>(std::ceil(maxY_)));
    const int samples = antiAliased_ ? 4 : 1;
    for (int y = firstRow; y < endRow; ++y) {
        for (int s = 0; s < samples; ++s) {
            const double sampleY = antiAliased_ ? y + (s + 0.5) / 4 : y + 0.5;
            CollectCrossings(sampleY);
            int winding = 0;
            double runStart = 0;
            for (const Crossing& crossing : crossings_) {
                const bool wasInside = rule == FillRule::NonZero ? winding != 0 : (winding & 1);
                winding += crossing.dir;
                const bool inside = rule == FillRule::NonZero ? winding != 0 : (winding & 1);
                if (inside && !wasInside) {
                    runStart = crossing.x;
                } else if (!inside && wasInside) {
                    AccumulateRun(runStart, crossing.x);
                }
            }
        }
        EmitRow(y, emit);
    }
}

template <class Emit>
void Rasterizer::EmitRow(int y, Emit& emit) {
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
            emit(y, runStart, x - runStart, &coverage_[runStart]);
            runStart = -1;
        }
    }
    if (runStart >= 0) emit(y, runStart, last + 1 - runStart, &coverage_[runStart]);
    for (int x = last + 1; x <= touchedMax_; ++x) accumulation_[x] = 0;
    touchedMin_ = width_ + 2;
    touchedMax_ = -1;
}

}  // namespace movie

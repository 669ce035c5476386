#pragma once
// Scanline conversion of polygons into coverage spans, clipped to a target of width x height
// pixels. Anti-aliased sweeps sample a four by four grid a pixel (four sub-scanlines, four
// positions along each), as the reference pictures show: an edge 95% across a pixel still covers
// it fully. Aliased sweeps take one sample at each pixel centre, so a square from (10,10) to
// (20,20) covers exactly pixels 10..19.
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
    // Narrows the area drawn to columns [x0, x1) and rows [y0, y1) of the target until the next
    // Reset; set it before adding lines.
    void SetClip(int x0, int y0, int x1, int y1);

    // `style` tells apart the regions of one sweep (0 .. styles - 1).
    void AddLine(Point from, Point to, uint32_t style = 0);
    // A line bounding two regions at once: `style` as drawn and `otherStyle` as if drawn from
    // `to` back to `from`. Where two fills share their border, one entry walked once does the
    // work of two.
    void AddSharedLine(Point from, Point to, uint32_t style, uint32_t otherStyle);

    // AddSharedLine for points the caller knows to be finite and no further than kWithin from
    // the origin, as a shape whose every point lies in a box that lands there: nothing to check.
    static constexpr double kWithin = 1e7;
    void AddSharedLineWithin(Point from, Point to, uint32_t style, uint32_t otherStyle);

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
    // For each row, top to bottom: emit(y, style, x, length, coverage, whole) for every run of
    // pixels a style covers (the styles of a row in no particular order, each style's runs left
    // to right, coverage 1..255; `whole` when every pixel of the run is covered fully, 255),
    // then rowDone(y, first, end) with the columns the row touched.
    template <class Emit, class RowDone>
    void Sweep(FillRule rule, uint32_t styles, Emit&& emit, RowDone&& rowDone);

    // Sample lines a row when anti-aliased; at most four runs of each reach into one pixel, so
    // at most this many styles share it.
    static constexpr int kLinesPerRow = 4;
    static constexpr int kMostShares = 4 * kLinesPerRow;

    // Fills every style's region as Sweep does, but a row at a time with each pixel met once,
    // left to right: whole(y, style, x, length) for pixels one style covers fully, and
    // shared(y, x, length, styles, coverage, count) for pixels covered in part alike, by one
    // style or several, each style's coverage 1..255 as Sweep gives it.
    template <class Whole, class Shared>
    void SweepPixels(FillRule rule, uint32_t styles, Whole&& whole, Shared&& shared) {
        SweepPixels(rule, styles, whole, shared, [](uint32_t) {});
    }
    // The same, telling meet(style) of each style as the sweep first comes upon it, some sample
    // lines before its first pixels are laid: time to fetch what laying them will read.
    template <class Whole, class Shared, class Meet>
    void SweepPixels(FillRule rule, uint32_t styles, Whole&& whole, Shared&& shared, Meet&& meet) {
        SweepPixels(rule, styles, whole, shared, meet, NothingHidden{});
    }
    // The same, passing over what `hidden` says is hidden: rows for which hidden.Row(y) is true,
    // whose crossings are then caught up at the next row swept, and pixels with a border inside
    // them for which hidden.Pixel(y, x) is true, whose shares are then not counted. What is laid
    // elsewhere stays as it was.
    template <class Whole, class Shared, class Meet, class Hidden>
    void SweepPixels(FillRule rule, uint32_t styles, Whole&& whole, Shared&& shared, Meet&& meet,
                     const Hidden& hidden);
    struct NothingHidden {
        bool Row(int) const { return false; }
        bool Pixel(int, int) const { return false; }
    };

    // Beyond this many segments a polygon set is cut short rather than grown without bound.
    static constexpr size_t kMaxSegments = size_t{1} << 22;

  private:
    struct Segment {
        double yTop, yBottom, xTop, dxdy;
        int dir;  // +1 drawn downwards, -1 upwards, for `style`; `otherStyle` takes -dir
        uint32_t style, otherStyle;
        // The first sample line at or below yTop and within the clip, counted from the
        // target's top.
        int32_t firstLine;
    };
    // A segment the current sample line crosses, by its place in `segments_`: sorting and
    // dropping crossings on every sample line moves these few bytes, not the whole segment. The
    // array is in order of position after each line. Only the sample position of a crossing
    // matters: the order of crossings at one position changes no run but empty ones, and the
    // windings past them are the same in any order.
    struct Crossing {
        int32_t position;  // the first sample at or right of it, as SamplePosition gives it
        uint32_t segment;
    };
    struct Run {
        int from, to;  // sixteenths of a pixel along the row (whole pixels when aliased)
        int32_t next;  // the style's next run in this row, or -1
    };
    // A place where one sample line's style changes, as SweepPixels keeps them: each line's
    // changes in order of x, no two at one place, the last to no style, then one at INT32_MAX.
    // Regions that meet leave no gap, so one change says where one region ends and the next
    // begins.
    struct LineChange {
        int position;    // as a run's ends
        uint32_t style;  // from here on, or kNoStyle
    };

    // Rows [first, end) that the segments and the clip leave to sweep.
    struct Rows {
        int first, end;
    };
    Rows RowsSwept() const {
        const int first = std::max(clipY0_, static_cast<int>(std::floor(minY_)));
        return {first, std::max(first, std::min(clipY1_, static_cast<int>(std::ceil(maxY_))))};
    }
    // AddSharedLine once its points are known to be finite and in range.
    void AddTameLine(double x0, double y0, double x1, double y1, uint32_t style,
                     uint32_t otherStyle);
    static double Ceiling(double v);
    static double OnAliasedGrid(double v);
    // The first sample line at or below `y`, and its number counted from the target's top.
    double FirstSampleLineFrom(double y, int32_t& number) const;
    void PrepareSweep(uint32_t styles);
    void SortByFirstSampleLine();
    // Where sample line `line` of `row` lies.
    double SampleY(int row, int line) const {
        return antiAliased_ ? row + (line + 0.5) / 4 : row + 0.5;
    }
    void CollectCrossings(double sampleY);
    template <bool antiAliased>
    void CollectCrossingsAs(double sampleY);
    static void InsertionSortByPosition(std::vector<Crossing>& crossings);
    void RadixSortByPosition(std::vector<Crossing>& crossings);
    // Walks the crossings of the current sample line: the runs go to each style's list, or with
    // `line` set, that line's changes of style to its list.
    void WalkCrossings(FillRule rule, int line = -1);
    template <FillRule rule, bool byLine>
    void WalkCrossingsUnder(int line);
    // Lays one row of lineChanges_ as SweepPixels tells.
    template <class Whole, class Shared, class Hidden>
    void PaintRow(int y, Whole& whole, Shared& shared, const Hidden& hidden);
    // Moves `style`'s winding by `dir`, keeping `list` (`count` long) of the styles inside in
    // order; answers whether the style went in or out.
    template <FillRule rule>
    bool Wind(uint32_t style, int dir, uint32_t* list, size_t& count);
    // The sample positions at or right of `x` start there, in sixteenths of a pixel (whole
    // pixels when aliased).
    template <bool antiAliased>
    int SamplePosition(double x) const;
    // Samples [a, b) of the current line are `style`'s.
    void AddRun(uint32_t style, int a, int b);
    template <class Emit>
    void EmitStyle(int y, uint32_t style, Emit& emit);
    template <class Emit>
    void EmitStyleAliased(int y, uint32_t style, Emit& emit);

    int width_ = 0, height_ = 0;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    bool antiAliased_ = true;
    double minY_ = 0, maxY_ = 0;
    std::vector<Segment> segments_;
    uint32_t highestStyle_ = 0;        // of the segments added since Reset, either side
    std::vector<Segment> sorted_;      // the segments' next order, while sorting
    std::vector<int> lineOf_;          // each segment's first sample line, while sorting
    std::vector<uint32_t> lineStart_;  // segments before each sample line, while sorting
    std::vector<Crossing> crossings_;
    std::vector<Crossing> incoming_;  // segments that start at the current sample line
    std::vector<Crossing> radixScratch_;
    std::vector<uint8_t> met_;                 // per style: a segment of it has joined the sweep
    std::vector<uint32_t> arrivals_;           // styles met for the first time on the current line
    std::vector<int> winding_;                 // per style, zero between sample lines
    std::vector<uint32_t> inside_;             // room for the styles inside at a point, ascending
    std::vector<Run> runs_;                    // of the current row
    std::vector<int32_t> firstRun_, lastRun_;  // per style: its runs in this row, or -1
    std::vector<uint32_t> rowStyles_;          // styles with runs in this row
    std::vector<int> ends_;                    // of a style's runs in the current row
    // Of the current row, SweepPixels only: the first lineChangeCount_ of each are the line's,
    // and the one after them ends it.
    std::vector<LineChange> lineChanges_[kLinesPerRow];
    size_t lineChangeCount_[kLinesPerRow] = {};
    std::vector<uint8_t> coverage_;  // one row of finished coverage
    std::vector<uint8_t> whole_;     // a row of full coverage
    int rowFirst_ = 0, rowEnd_ = 0;
    double runLeft_ = 0, runRight_ = 0;  // where runs are cut, in sample positions
    size_t nextSegment_ = 0;
    // Sample lines were passed over since crossings were last collected: their order is then
    // no longer nearly that of the line before.
    bool linesPassed_ = false;
};

// The smallest whole number at or above `v`, which lies well inside the range of an int64:
// truncation rounds towards zero, which is the ceiling below zero already.
inline double Rasterizer::Ceiling(double v) {
    const auto whole = static_cast<int64_t>(v);
    return static_cast<double>(whole < v ? whole + 1 : whole);
}

// Aliased sweeps take points on a grid of 1/256 pixel, as fixed-point rasterizers do: an edge
// that reaches a pixel centre within rounding then meets it exactly, and whether the pixel is in
// no longer hangs on the last bits of a transform.
inline double Rasterizer::OnAliasedGrid(double v) {
    return std::round(v * 256) / 256;
}

[[gnu::always_inline]] inline double Rasterizer::FirstSampleLineFrom(double y,
                                                                     int32_t& number) const {
    // Sample lines lie at n / perRow + offset for whole n, which is what SampleY gives to the
    // last bit; a guess from `y` is settled by comparing with the very values the sweep uses.
    // `y` lies within the target, so n is small.
    const double perRow = antiAliased_ ? 4 : 1;
    const double offset = antiAliased_ ? 0.125 : 0.5;
    const double step = 1 / perRow;
    double n = Ceiling((y - offset) * perRow);
    double line = n * step + offset;
    if (line < y) {
        line += step;
        n += 1;
    } else if (line - step >= y) {
        line -= step;
        n -= 1;
    }
    number = static_cast<int32_t>(n);
    return line;
}

[[gnu::always_inline]] inline void Rasterizer::AddTameLine(double x0, double y0, double x1,
                                                           double y1, uint32_t style,
                                                           uint32_t otherStyle) {
    if (segments_.size() >= kMaxSegments) return;
    if (!antiAliased_) {
        x0 = OnAliasedGrid(x0);
        y0 = OnAliasedGrid(y0);
        x1 = OnAliasedGrid(x1);
        y1 = OnAliasedGrid(y1);
    }
    if (y0 == y1) return;
    int dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    const double top = clipY0_, bottom = clipY1_;
    if (y1 <= top || y0 >= bottom) return;
    const double dxdy = (x1 - x0) / (y1 - y0);
    if (y1 > bottom) y1 = bottom;
    if (!std::isfinite(dxdy)) return;
    // A segment cut by the clip's top keeps its own start: a sample line finds it where it would
    // without the clip, so pictures drawn in bands meet without a seam. It only joins the sweep
    // at the first line within the clip.
    // One that no sample line crosses would be carried through the sweep for nothing: short
    // lines of detailed shapes often fall between two.
    int32_t firstLine = 0;
    if (!(FirstSampleLineFrom(std::max(y0, top), firstLine) < y1)) return;
    segments_.push_back({y0, y1, x0, dxdy, dir, style, otherStyle, firstLine});
    highestStyle_ = std::max({highestStyle_, style, otherStyle == kNoStyle ? 0 : otherStyle});
    minY_ = std::min(minY_, y0);
    maxY_ = std::max(maxY_, y1);
}

[[gnu::always_inline]] inline void Rasterizer::AddSharedLineWithin(Point from, Point to,
                                                                   uint32_t style,
                                                                   uint32_t otherStyle) {
    AddTameLine(from.x, from.y, to.x, to.y, style, otherStyle);
}

template <class Emit, class RowDone>
void Rasterizer::Sweep(FillRule rule, uint32_t styles, Emit&& emit, RowDone&& rowDone) {
    if (segments_.empty() || styles == 0) return;
    PrepareSweep(styles);
    const Rows rows = RowsSwept();
    const int samples = antiAliased_ ? kLinesPerRow : 1;
    for (int y = rows.first; y < rows.end; ++y) {
        runs_.clear();
        for (int s = 0; s < samples; ++s) {
            CollectCrossings(SampleY(y, s));
            WalkCrossings(rule);
        }
        if (runs_.empty()) continue;
        rowFirst_ = width_;
        rowEnd_ = 0;
        for (uint32_t style : rowStyles_) {
            if (antiAliased_) {
                EmitStyle(y, style, emit);
            } else {
                EmitStyleAliased(y, style, emit);
            }
            firstRun_[style] = lastRun_[style] = -1;
        }
        rowStyles_.clear();
        if (rowFirst_ < rowEnd_) rowDone(y, rowFirst_, rowEnd_);
    }
}

template <class Whole, class Shared, class Meet, class Hidden>
void Rasterizer::SweepPixels(FillRule rule, uint32_t styles, Whole&& whole, Shared&& shared,
                             Meet&& meet, const Hidden& hidden) {
    if (segments_.empty() || styles == 0) return;
    PrepareSweep(styles);
    const Rows rows = RowsSwept();
    const int samples = antiAliased_ ? kLinesPerRow : 1;
    for (int y = rows.first; y < rows.end; ++y) {
        if (hidden.Row(y)) {
            linesPassed_ = true;
            continue;
        }
        for (int s = 0; s < samples; ++s) {
            CollectCrossings(SampleY(y, s));
            for (uint32_t style : arrivals_) meet(style);
            arrivals_.clear();
            WalkCrossings(rule, s);
        }
        if (antiAliased_) {
            PaintRow(y, whole, shared, hidden);
        } else {
            // One sample line a row: its runs are whole pixels.
            const LineChange* changes = lineChanges_[0].data();
            for (size_t c = 0; c < lineChangeCount_[0]; ++c) {
                if (changes[c].style == kNoStyle) continue;
                whole(y, changes[c].style, changes[c].position,
                      changes[c + 1].position - changes[c].position);
            }
        }
    }
}

template <class Whole, class Shared, class Hidden>
void Rasterizer::PaintRow(int y, Whole& whole, Shared& shared, const Hidden& hidden) {
    // The four lines' changes are read side by side. Between two of them every line keeps its
    // style, so the pixels there are alike: one style's whole, or the same shares for each. Only
    // a pixel with a change inside it has its shares counted from the changes over it.
    const LineChange* at[kLinesPerRow];  // each line's next change
    uint32_t style[kLinesPerRow];        // each line's style up to there
    for (int l = 0; l < kLinesPerRow; ++l) {
        at[l] = lineChanges_[l].data();
        style[l] = kNoStyle;
    }
    // Where the next change of any line lies.
    const auto nextChange = [&] {
        return std::min(std::min(at[0]->position, at[1]->position),
                        std::min(at[2]->position, at[3]->position));
    };
    // Takes each line past its changes up to and including `position`, and answers where the
    // next change lies. Which lines change is as good as random: each line is stepped past one
    // change or none without a jump, and only a line with more changes there takes the step
    // again.
    const auto passChanges = [&](int position) {
        int next;
        do {
            for (int l = 0; l < kLinesPerRow; ++l) {
                const bool pass = at[l]->position <= position;
                style[l] = pass ? at[l]->style : style[l];
                at[l] += pass ? 1 : 0;
            }
            next = nextChange();
        } while (next <= position);
        return next;
    };
    uint32_t styles[kMostShares];
    uint8_t coverage[kMostShares];
    // Pixels [x, stop) under the lines' present styles.
    const auto lay = [&](int x, int stop) {
        if (style[0] == style[1] && style[1] == style[2] && style[2] == style[3]) {
            if (style[0] != kNoStyle) whole(y, style[0], x, stop - x);
            return;
        }
        // A line's style covers a quarter of each pixel.
        int count = 0;
        int lines[kLinesPerRow] = {};
        for (int l = 0; l < kLinesPerRow; ++l) {
            if (style[l] == kNoStyle) continue;
            int k = 0;
            while (k < count && styles[k] != style[l]) ++k;
            if (k == count) styles[count++] = style[l];
            ++lines[k];
        }
        for (int k = 0; k < count; ++k) {
            coverage[k] = static_cast<uint8_t>(std::min((lines[k] * 16 * 255 + 32) >> 6, 255));
        }
        shared(y, x, stop - x, styles, coverage, count);
    };
    int x = 0;
    for (int change = nextChange(); change != INT32_MAX;) {
        if ((change >> 4) > x) lay(x, change >> 4);
        x = change >> 4;
        if ((change & 15) == 0) {
            change = passChanges(change);
            continue;
        }
        const int left = x * 16, right = left + 16;
        if (hidden.Pixel(y, x)) {
            change = passChanges(right);
            ++x;
            continue;
        }
        // A change inside pixel x: each line's style at the pixel's left, then each change up
        // to its right, gives its style a share. Mostly one or two styles meet there, counted in
        // registers; a third sends the count to a table.
        // Calls take(style, sixteenths) for each stretch of line l over the pixel, with a
        // style, until take answers false.
        const auto eachStretch = [&](int l, auto take) {
            uint32_t s = style[l];
            int from = left;
            for (const LineChange* c = at[l];; ++c) {
                const int to = std::min(c->position, right);
                if (s != kNoStyle && !take(s, to - from)) return false;
                if (to == right) return true;
                s = c->style;
                from = to;
            }
        };
        int sixteenths[kMostShares] = {0, 0};
        int count = 0;
        bool more = false;
        {
            uint32_t a = kNoStyle, b = kNoStyle;
            int inA = 0, inB = 0;
            for (int l = 0; l < kLinesPerRow && !more; ++l) {
                more = !eachStretch(l, [&](uint32_t s, int covered) {
                    if (s == a || a == kNoStyle) {
                        a = s;
                        inA += covered;
                    } else if (s == b || b == kNoStyle) {
                        b = s;
                        inB += covered;
                    } else {
                        return false;
                    }
                    return true;
                });
            }
            styles[0] = a;
            styles[1] = b;
            sixteenths[0] = inA;
            sixteenths[1] = inB;
            count = b != kNoStyle ? 2 : a != kNoStyle ? 1 : 0;
        }
        if (more) {
            count = 0;
            for (int l = 0; l < kLinesPerRow; ++l) {
                eachStretch(l, [&](uint32_t s, int covered) {
                    int k = 0;
                    while (k < count && styles[k] != s) ++k;
                    if (k == count) {
                        styles[count] = s;
                        sixteenths[count++] = 0;
                    }
                    sixteenths[k] += covered;
                    return true;
                });
            }
        }
        int shares = 0;
        for (int k = 0; k < count; ++k) {
            const int value = std::min((sixteenths[k] * 255 + 32) >> 6, 255);
            if (value == 0) continue;
            styles[shares] = styles[k];
            coverage[shares++] = static_cast<uint8_t>(value);
        }
        if (shares > 0) shared(y, x, 1, styles, coverage, shares);
        change = passChanges(right);
        ++x;
    }
}

template <class Emit>
void Rasterizer::EmitStyleAliased(int y, uint32_t style, Emit& emit) {
    // One sample line a row: the runs are the pixels, in order and apart.
    for (int32_t r = firstRun_[style]; r >= 0;) {
        const int from = runs_[r].from;
        int to = runs_[r].to;
        r = runs_[r].next;
        while (r >= 0 && runs_[r].from == to) {
            to = runs_[r].to;
            r = runs_[r].next;
        }
        emit(y, style, from, to - from, &whole_[from], true);
        rowFirst_ = std::min(rowFirst_, from);
        rowEnd_ = std::max(rowEnd_, to);
    }
}

template <class Emit>
void Rasterizer::EmitStyle(int y, uint32_t style, Emit& emit) {
    // The style's runs of the four sub-lines, cut into their ends and sorted, walk the row from
    // one place its coverage changes to the next: between two ends as many runs cover each
    // sample position. An end is its position twice over, plus one where a run starts.
    ends_.clear();
    for (int32_t r = firstRun_[style]; r >= 0; r = runs_[r].next) {
        ends_.push_back(runs_[r].from * 2 + 1);
        ends_.push_back(runs_[r].to * 2);
    }
    if (ends_.size() <= 32) {
        int* sorting = ends_.data();
        for (size_t i = 1; i < ends_.size(); ++i) {
            const int e = sorting[i];
            size_t j = i;
            for (; j > 0 && sorting[j - 1] > e; --j) sorting[j] = sorting[j - 1];
            sorting[j] = e;
        }
    } else {
        std::sort(ends_.begin(), ends_.end());
    }
    // Runs shorter than this go out with their neighbours' partial coverage rather than on
    // their own.
    constexpr int kWholeRun = 8;
    int partFrom = -1, partTo = -1;
    const auto flushPart = [&] {
        if (partFrom < 0) return;
        emit(y, style, partFrom, partTo - partFrom, &coverage_[partFrom], false);
        rowFirst_ = std::min(rowFirst_, partFrom);
        rowEnd_ = std::max(rowEnd_, partTo);
        partFrom = -1;
    };
    // Pixels [at, end) each covered for `sixteenths` of their 64, left to right.
    const auto put = [&](int at, int end, int sixteenths) {
        end = std::min(end, width_);
        if (at >= end) return;
        const int value = std::min((sixteenths * 255 + 32) >> 6, 255);
        if (value == 0) {
            flushPart();
        } else if (value == 255 && end - at >= kWholeRun) {
            flushPart();
            emit(y, style, at, end - at, &whole_[at], true);
            rowFirst_ = std::min(rowFirst_, at);
            rowEnd_ = std::max(rowEnd_, end);
        } else {
            if (partFrom >= 0 && partTo != at) flushPart();
            // Mostly a pixel or two, for which a plain loop beats a call to fill memory.
            for (int x = at; x < end; ++x) coverage_[x] = static_cast<uint8_t>(value);
            if (partFrom < 0) partFrom = at;
            partTo = end;
        }
    };
    // Read through a local view: the compiler cannot tell that emitting leaves ends_ alone.
    const int* ends = ends_.data();
    const size_t count = ends_.size();
    int covering = 0;                // runs over the current position
    int last = ends[0] >> 1;         // the current position, in sixteenths
    int pixel = last >> 4, sum = 0;  // the pixel it lies in, and its coverage left of it
    for (size_t i = 0; i < count;) {
        const int at = ends[i] >> 1;
        if (at >> 4 == pixel) {
            sum += covering * (at - last);
        } else {
            put(pixel, pixel + 1, sum + covering * (16 * (pixel + 1) - last));
            if (covering > 0) put(pixel + 1, at >> 4, covering * 16);
            pixel = at >> 4;
            sum = covering * (at & 15);
        }
        last = at;
        for (; i < count && ends[i] >> 1 == at; ++i) covering += (ends[i] & 1) ? 1 : -1;
    }
    put(pixel, pixel + 1, sum);
    flushPart();
}

}  // namespace movie

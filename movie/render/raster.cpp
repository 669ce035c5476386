#include "movie/render/raster.h"

#include <bit>

namespace movie {

namespace {

// Coordinates beyond this distance from the target are pulled in before any arithmetic, so that
// hostile transforms cannot overflow into infinities; the target itself is never near it.
constexpr double kCoordinateLimit = 1e8;
static_assert(Rasterizer::kWithin < kCoordinateLimit);

// Below this many segments a comparison sort is the quicker. Art drawn in layers sweeps a few
// hundred segments at a time, where counting them by line already pays: a comparison sort of
// segments in no useful order guesses wrong at every other step.
constexpr size_t kCountingSortFrom = 128;

double Tame(double v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

}  // namespace

void Rasterizer::Reset(int width, int height, bool antiAliased) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    antiAliased_ = antiAliased;
    segments_.clear();
    highestStyle_ = 0;
    clipX0_ = clipY0_ = 0;
    clipX1_ = width_;
    clipY1_ = height_;
    minY_ = height_;
    maxY_ = 0;
    if (coverage_.size() < static_cast<size_t>(width_) + 2) {
        coverage_.assign(static_cast<size_t>(width_) + 2, 0);
        whole_.assign(static_cast<size_t>(width_) + 2, 255);
    }
}

void Rasterizer::SetClip(int x0, int y0, int x1, int y1) {
    clipX0_ = std::clamp(x0, 0, width_);
    clipX1_ = std::clamp(x1, clipX0_, width_);
    clipY0_ = std::clamp(y0, 0, height_);
    clipY1_ = std::clamp(y1, clipY0_, height_);
}

void Rasterizer::AddLine(Point from, Point to, uint32_t style) {
    AddSharedLine(from, to, style, kNoStyle);
}

void Rasterizer::AddSharedLine(Point from, Point to, uint32_t style, uint32_t otherStyle) {
    // v - v is 0 for every finite v and NaN for infinities and NaN: one test for all four.
    if ((from.x - from.x) + (from.y - from.y) + (to.x - to.x) + (to.y - to.y) != 0) return;
    AddTameLine(Tame(from.x), Tame(from.y), Tame(to.x), Tame(to.y), style, otherStyle);
}

void Rasterizer::AddPolygon(const Polyline& points, uint32_t style) {
    if (points.size() < 2) return;
    for (size_t i = 1; i < points.size(); ++i) AddLine(points[i - 1], points[i], style);
    AddLine(points.back(), points.front(), style);
}

void Rasterizer::PrepareSweep(uint32_t styles) {
    // Segments of styles the caller did not announce would index past the windings; mostly
    // there are none to look for.
    if (highestStyle_ >= styles) {
        for (Segment& s : segments_) {
            if (s.otherStyle >= styles) s.otherStyle = kNoStyle;
            if (s.style >= styles && s.otherStyle != kNoStyle) {
                s.style = s.otherStyle;
                s.otherStyle = kNoStyle;
                s.dir = -s.dir;
            }
        }
        std::erase_if(segments_, [styles](const Segment& s) { return s.style >= styles; });
    }
    if (winding_.size() < styles) winding_.resize(styles, 0);
    if (firstRun_.size() < styles) {
        firstRun_.resize(styles, -1);
        lastRun_.resize(styles, -1);
    }
    SortByFirstSampleLine();
    const double perPixel = antiAliased_ ? 4 : 1;
    runLeft_ = clipX0_ * perPixel;
    runRight_ = clipX1_ * perPixel;
    crossings_.clear();
    rowStyles_.clear();
    nextSegment_ = 0;
    linesPassed_ = false;
    met_.assign(styles, 0);
    arrivals_.clear();
}

void Rasterizer::SortByFirstSampleLine() {
    // The sweep takes in segments in order as the sample lines reach their tops, so they only
    // need ordering by the first line that reaches each one: a counting sort over the lines,
    // where a full sort by top would cost more than the rest of preparing the sweep.
    const auto [firstRow, endRow] = RowsSwept();
    const int perRow = antiAliased_ ? 4 : 1;
    const int lines = (endRow - firstRow) * perRow;
    if (segments_.size() < kCountingSortFrom || segments_.size() < static_cast<size_t>(lines) / 8) {
        // Few segments, or few for the lines: sorting them by their tops gives the same order
        // for less.
        std::sort(segments_.begin(), segments_.end(),
                  [](const Segment& a, const Segment& b) { return a.yTop < b.yTop; });
        return;
    }
    // Each segment's first line was found as it was added, by the comparison the sweep makes.
    lineOf_.resize(segments_.size());
    lineStart_.assign(static_cast<size_t>(lines) + 2, 0);
    const int32_t firstLine = firstRow * perRow;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const int line = std::clamp(segments_[i].firstLine - firstLine, 0, lines);
        lineOf_[i] = line;
        ++lineStart_[static_cast<size_t>(line) + 1];
    }
    for (size_t k = 1; k < lineStart_.size(); ++k) lineStart_[k] += lineStart_[k - 1];
    sorted_.resize(segments_.size());
    for (size_t i = 0; i < segments_.size(); ++i) {
        sorted_[lineStart_[static_cast<size_t>(lineOf_[i])]++] = segments_[i];
    }
    segments_.swap(sorted_);
}

template <bool antiAliased>
[[gnu::always_inline]] inline int Rasterizer::SamplePosition(double x) const {
    // Anti-aliased: four sample positions a pixel, at the centres of its quarters, counted in
    // sixteenths so that a sample stands for four of them.
    // Aliased: a pixel is in when its centre is, and the centre of pixel x is x + 0.5.
    // Clamped to the target first, the position is small and not negative, so truncation
    // finds its ceiling without a library call.
    const double v = std::clamp(x * (antiAliased ? 4 : 1) - 0.5, runLeft_, runRight_);
    const int whole = static_cast<int>(v);
    return (antiAliased ? 4 : 1) * (whole + (whole < v ? 1 : 0));
}

void Rasterizer::CollectCrossings(double sampleY) {
    if (antiAliased_) {
        CollectCrossingsAs<true>(sampleY);
    } else {
        CollectCrossingsAs<false>(sampleY);
    }
}

template <bool antiAliased>
void Rasterizer::CollectCrossingsAs(double sampleY) {
    // Segments that have ended drop out; the rest move to where this line crosses them.
    // Without a branch: whether a short segment has ended is a coin toss the processor would
    // mostly guess wrong.
    size_t kept = 0;
    Crossing* crossings = crossings_.data();
    const Segment* segments = segments_.data();
    for (size_t i = 0, n = crossings_.size(); i < n; ++i) {
        const uint32_t index = crossings[i].segment;
        const Segment& s = segments[index];
        crossings[kept] = {SamplePosition<antiAliased>(s.xTop + (sampleY - s.yTop) * s.dxdy),
                           index};
        kept += s.yBottom > sampleY ? 1 : 0;
    }
    crossings_.resize(kept);
    // They stay in the previous line's order, which changes little from one sample line
    // to the next, so insertion sort is close to linear here; after lines passed over it may
    // have changed much.
    if (linesPassed_ && crossings_.size() > 16) {
        RadixSortByPosition(crossings_);
    } else {
        InsertionSortByPosition(crossings_);
    }
    linesPassed_ = false;
    // Segments starting here are sorted on their own and merged in from the right, so that each
    // crossing moves at most once however many arrive.
    incoming_.clear();
    for (; nextSegment_ < segments_.size() && segments_[nextSegment_].yTop <= sampleY;
         ++nextSegment_) {
        const Segment& s = segments_[nextSegment_];
        if (s.yBottom <= sampleY) continue;
        incoming_.push_back({SamplePosition<antiAliased>(s.xTop + (sampleY - s.yTop) * s.dxdy),
                             static_cast<uint32_t>(nextSegment_)});
        if (!met_[s.style]) {
            met_[s.style] = 1;
            arrivals_.push_back(s.style);
        }
        if (s.otherStyle != kNoStyle && !met_[s.otherStyle]) {
            met_[s.otherStyle] = 1;
            arrivals_.push_back(s.otherStyle);
        }
    }
    if (incoming_.empty()) return;
    if (incoming_.size() <= 16) {
        InsertionSortByPosition(incoming_);
    } else {
        RadixSortByPosition(incoming_);
    }
    size_t old = crossings_.size(), add = incoming_.size();
    crossings_.resize(old + add);
    Crossing* merged = crossings_.data();
    const Crossing* arriving = incoming_.data();
    // Which side the next one comes from is as good as random: chosen without a branch.
    for (size_t to = old + add; add > 0 && old > 0;) {
        const Crossing mine = merged[old - 1];
        const Crossing theirs = arriving[add - 1];
        const size_t fromMine = mine.position > theirs.position ? 1 : 0;
        // Both candidates are read, and the pick is made by index, which compilers keep free
        // of jumps.
        const Crossing pair[2] = {theirs, mine};
        merged[--to] = pair[fromMine];
        old -= fromMine;
        add -= 1 - fromMine;
    }
    std::copy(arriving, arriving + add, merged);
}

void Rasterizer::RadixSortByPosition(std::vector<Crossing>& crossings) {
    // Detailed art starts a hundred segments or more on one sample line, in no useful order: a
    // comparison sort guesses wrong at every other step. Positions are sample numbers below a
    // few thousand, sorted here in two passes of half their bits each, without a jump taken on
    // their values.
    const int shift = antiAliased_ ? 2 : 0;
    const unsigned most = static_cast<unsigned>(runRight_);
    const int bits = std::max(2, static_cast<int>(std::bit_width(most)));
    if (bits > 16) {
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.position < b.position; });
        return;
    }
    const int lowBits = (bits + 1) / 2;
    const uint32_t lowMask = (1u << lowBits) - 1;
    const size_t lowSize = size_t{1} << lowBits, highSize = size_t{1} << (bits - lowBits);
    // Only the counters this target's positions can reach are cleared.
    uint32_t low[256], high[256];
    std::fill_n(low, lowSize, 0u);
    std::fill_n(high, highSize, 0u);
    for (const Crossing& c : crossings) {
        const uint32_t key = static_cast<uint32_t>(c.position) >> shift;
        ++low[key & lowMask];
        ++high[key >> lowBits];
    }
    for (size_t k = 0, sum = 0; k < lowSize; ++k) {
        const uint32_t n = low[k];
        low[k] = static_cast<uint32_t>(sum);
        sum += n;
    }
    for (size_t k = 0, sum = 0; k < highSize; ++k) {
        const uint32_t n = high[k];
        high[k] = static_cast<uint32_t>(sum);
        sum += n;
    }
    radixScratch_.resize(crossings.size());
    Crossing* scratch = radixScratch_.data();
    for (const Crossing& c : crossings) {
        scratch[low[(static_cast<uint32_t>(c.position) >> shift) & lowMask]++] = c;
    }
    Crossing* out = crossings.data();
    for (size_t i = 0, n = crossings.size(); i < n; ++i) {
        const Crossing c = scratch[i];
        out[high[(static_cast<uint32_t>(c.position) >> shift) >> lowBits]++] = c;
    }
}

void Rasterizer::InsertionSortByPosition(std::vector<Crossing>& crossings) {
    for (size_t i = 1; i < crossings.size(); ++i) {
        if (!(crossings[i].position < crossings[i - 1].position)) continue;
        const Crossing c = crossings[i];
        size_t j = i;
        while (j > 0 && crossings[j - 1].position > c.position) {
            crossings[j] = crossings[j - 1];
            --j;
        }
        crossings[j] = c;
    }
}

void Rasterizer::WalkCrossings(FillRule rule, int line) {
    if (line >= 0) {
        if (rule == FillRule::NonZero) {
            WalkCrossingsUnder<FillRule::NonZero, true>(line);
        } else {
            WalkCrossingsUnder<FillRule::EvenOdd, true>(line);
        }
    } else if (rule == FillRule::NonZero) {
        WalkCrossingsUnder<FillRule::NonZero, false>(line);
    } else {
        WalkCrossingsUnder<FillRule::EvenOdd, false>(line);
    }
}

// Forced inline: met twice for every crossing of every sample line, and the compiler's own
// judgement leaves them as calls.
template <FillRule rule>
[[gnu::always_inline]] inline bool Rasterizer::Wind(uint32_t style, int dir, uint32_t* list,
                                                    size_t& count) {
    // Under the even-odd rule only a winding's parity matters, and every crossing changes it.
    const int before = winding_[style];
    const int after = rule == FillRule::NonZero ? before + dir : before ^ 1;
    winding_[style] = after;
    const bool isIn = after != 0;
    if (rule == FillRule::NonZero && (before != 0) == isIn) return false;
    // Mostly a region is entered as the only one or left as the topmost, and the list is a
    // few styles long: its place is looked for from the top, and the styles above it moved by
    // hand rather than by a call.
    if (isIn) {
        size_t at = count++;
        for (; at > 0 && list[at - 1] > style; --at) list[at] = list[at - 1];
        list[at] = style;
    } else {
        size_t at = count - 1;
        while (at > 0 && list[at] != style) --at;
        for (; at + 1 < count; ++at) list[at] = list[at + 1];
        --count;
    }
    return true;
}

[[gnu::always_inline]] inline void Rasterizer::AddRun(uint32_t style, int a, int b) {
    if (a >= b) return;
    const int32_t index = static_cast<int32_t>(runs_.size());
    runs_.push_back({a, b, -1});
    if (lastRun_[style] < 0) {
        firstRun_[style] = index;
        rowStyles_.push_back(style);
    } else {
        runs_[lastRun_[style]].next = index;
    }
    lastRun_[style] = index;
}

template <FillRule rule, bool byLine>
void Rasterizer::WalkCrossingsUnder(int line) {
    // Each crossing lets in at most two styles, so the list of those inside is sized once and
    // written without a check on every step.
    if (inside_.size() < 2 * crossings_.size()) inside_.resize(2 * crossings_.size());
    uint32_t* inside = inside_.data();
    size_t insideCount = 0;
    // Each crossing changes the line's style at most once, and one more ends the list.
    LineChange* changes = nullptr;
    if constexpr (byLine) {
        if (lineChanges_[line].size() < crossings_.size() + 1) {
            lineChanges_[line].resize(crossings_.size() + 1);
        }
        changes = lineChanges_[line].data();
    }
    size_t changeCount = 0;
    uint32_t top = kNoStyle;
    int from = 0;
    for (const Crossing& c : crossings_) {
        const Segment& s = segments_[c.segment];
        bool changed = Wind<rule>(s.style, s.dir, inside, insideCount);
        if (s.otherStyle != kNoStyle) {
            changed = Wind<rule>(s.otherStyle, -s.dir, inside, insideCount) || changed;
        }
        if (!changed) continue;
        const uint32_t now = insideCount == 0 ? kNoStyle : inside[insideCount - 1];
        if (now == top) continue;
        const int at = c.position;
        if constexpr (byLine) {
            // A style that changes again where it began covers nothing.
            if (changeCount > 0 && changes[changeCount - 1].position == at) {
                changes[changeCount - 1].style = now;
            } else {
                changes[changeCount++] = {at, now};
            }
        } else if (top != kNoStyle) {
            AddRun(top, from, at);
        }
        from = at;
        top = now;
    }
    if constexpr (byLine) {
        // A region left open (a broken file) has no end, and is not laid.
        if (top != kNoStyle) changes[changeCount - 1].style = kNoStyle;
        changes[changeCount] = {INT32_MAX, kNoStyle};
        lineChangeCount_[line] = changeCount;
    }
    // An unclosed region (a broken file) leaves windings behind, and its style inside; the next
    // line starts clean.
    if (insideCount == 0) return;
    for (const Crossing& c : crossings_) {
        const Segment& s = segments_[c.segment];
        winding_[s.style] = 0;
        if (s.otherStyle != kNoStyle) winding_[s.otherStyle] = 0;
    }
}

}  // namespace movie

#include "movie/filter/blur.h"

#include <algorithm>
#include <cstddef>

namespace movie {

namespace {

// Running sums of a box of 2r + 1 along n values `step` apart, from `in` to `out`.
template <class In>
void BoxSums(const In* in, ptrdiff_t inStep, uint32_t* out, ptrdiff_t outStep, int n, int r) {
    uint32_t sum = 0;
    for (int i = 0; i < std::min(r, n); ++i) sum += in[i * inStep];
    // In three stretches, so that no step asks which ends of the box lie within the n values:
    // up to where the box first drops a value, then both ends inside, then past the last.
    const int dropsFrom = std::min(r + 1, n), addsUntil = std::max(n - r, 0);
    int i = 0;
    for (; i < std::min(dropsFrom, addsUntil); ++i) {
        sum += in[(i + r) * inStep];
        out[i * outStep] = sum;
    }
    for (; i < dropsFrom; ++i) out[i * outStep] = sum;  // the box holds all n, a short row
    for (; i < addsUntil; ++i) {
        sum += in[(i + r) * inStep];
        sum -= in[(i - r - 1) * inStep];
        out[i * outStep] = sum;
    }
    for (; i < n; ++i) {
        sum -= in[(i - r - 1) * inStep];
        out[i * outStep] = sum;
    }
}

// The running column sums take in a row of box sums, or give one back. The rows never overlap
// the sums (told to the compiler, which then does several columns at once).
void AddRow(uint32_t* __restrict sums, const uint32_t* __restrict row, int w) {
    for (int x = 0; x < w; ++x) sums[x] += row[x];
}
void SubtractRow(uint32_t* __restrict sums, const uint32_t* __restrict row, int w) {
    for (int x = 0; x < w; ++x) sums[x] -= row[x];
}

// Division by a fixed divisor as a multiplication: n / d is (n * m) >> 48 with m the ceiling of
// 2^48 / d, exactly, while d * d * 255 stays below 2^48 (every n here is at most 255 * d);
// larger boxes divide the slow way.
class Quotient {
  public:
    explicit Quotient(uint32_t d)
        : d_(d),
          m_(d < kFastBelow ? ((uint64_t{1} << 48) + d - 1) / d : 0) {}
    uint32_t operator()(uint32_t n) const {
        return m_ ? static_cast<uint32_t>((n * m_) >> 48) : n / d_;
    }

  private:
    static constexpr uint32_t kFastBelow = 1u << 20;
    uint32_t d_;
    uint64_t m_;
};

}  // namespace

void BoxBlur(uint8_t* data, int w, int h, int channels, int rx, int ry, int passes,
             std::vector<uint32_t>& sums, int rowPixels) {
    if (w <= 0 || h <= 0 || (rx <= 0 && ry <= 0)) return;
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(rowPixels > 0 ? rowPixels : w) * channels;
    const uint32_t area = (2 * static_cast<uint32_t>(rx) + 1) * (2 * static_cast<uint32_t>(ry) + 1);
    const Quotient byArea(area);
    sums.resize(static_cast<size_t>(w) * h + static_cast<size_t>(w));
    uint32_t* column = sums.data() + static_cast<size_t>(w) * h;
    const auto rowSums = [&](int y) { return &sums[static_cast<size_t>(y) * w]; };
    for (int pass = 0; pass < passes; ++pass) {
        for (int c = 0; c < channels; ++c) {
            // The whole box is summed before the one division, so no fraction is lost between
            // the rows and the columns.
            for (int y = 0; y < h; ++y) {
                BoxSums(data + y * rowBytes + c, channels, rowSums(y), 1, w, rx);
            }
            // Down the columns all at once, a row at a time: each column's box sum moves down
            // by adding the row that enters and taking off the row that leaves, as BoxSums
            // would, over memory read in order.
            std::fill(column, column + w, 0u);
            for (int y = 0; y < std::min(ry, h); ++y) AddRow(column, rowSums(y), w);
            for (int y = 0; y < h; ++y) {
                if (y + ry < h) AddRow(column, rowSums(y + ry), w);
                if (y - ry - 1 >= 0) SubtractRow(column, rowSums(y - ry - 1), w);
                uint8_t* row = data + y * rowBytes + c;
                for (int x = 0; x < w; ++x) {
                    row[static_cast<ptrdiff_t>(x) * channels] =
                        static_cast<uint8_t>(byArea(column[x]));
                }
            }
        }
    }
}

}  // namespace movie

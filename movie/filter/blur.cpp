#include "movie/filter/blur.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace movie {

namespace {

// Division by a fixed divisor as a multiplication: n / d is (n * m) >> 48 with m the ceiling of
// 2^48 / d, exactly, while d * d * 255 stays below 2^48 (every n here is at most 255 * d);
// larger boxes divide the slow way.
class Quotient {
  public:
    explicit Quotient(uint64_t d)
        : d_(d), m_(d < kFastBelow ? ((uint64_t{1} << 48) + d - 1) / d : 0) {}
    uint8_t operator()(uint64_t n) const {
        return static_cast<uint8_t>(m_ ? (n * m_) >> 48 : n / d_);
    }

  private:
    static constexpr uint64_t kFastBelow = 1u << 20;
    uint64_t d_;
    uint64_t m_;
};

// The running column sums take in a row of bytes, or give one back. The rows never overlap the
// sums (told to the compiler, which then does many columns at once).
void AddRow(uint32_t* __restrict sums, const uint8_t* __restrict row, int n) {
    for (int i = 0; i < n; ++i) sums[i] += row[i];
}
void SubtractRow(uint32_t* __restrict sums, const uint8_t* __restrict row, int n) {
    for (int i = 0; i < n; ++i) sums[i] -= row[i];
}

// One row out: the box sums along a row of column sums, 2r + 1 wide, divided. All the channels
// of a pixel move together (separate sums the processor can add side by side). `Sum` is wide
// enough for a whole box.
template <int kChannels, class Sum>
void RowOut(const uint32_t* columns, uint8_t* out, int w, int r, const Quotient& byArea) {
    Sum sum[kChannels] = {};
    const auto add = [&](int x) {
        for (int c = 0; c < kChannels; ++c) sum[c] += columns[x * kChannels + c];
    };
    const auto drop = [&](int x) {
        for (int c = 0; c < kChannels; ++c) sum[c] -= columns[x * kChannels + c];
    };
    const auto put = [&](int x) {
        for (int c = 0; c < kChannels; ++c) out[x * kChannels + c] = byArea(sum[c]);
    };
    for (int x = 0; x < std::min(r, w); ++x) add(x);
    // In three stretches, so that no step asks which ends of the box lie within the row: up to
    // where the box first drops a pixel, then both ends inside, then past the last.
    const int dropsFrom = std::min(r + 1, w), addsUntil = std::max(w - r, 0);
    int x = 0;
    for (; x < std::min(dropsFrom, addsUntil); ++x) add(x + r), put(x);
    for (; x < dropsFrom; ++x) put(x);  // the box holds the whole row, a short one
    for (; x < addsUntil; ++x) add(x + r), drop(x - r - 1), put(x);
    for (; x < w; ++x) drop(x - r - 1), put(x);
}

#if defined(__i386__) || defined(__x86_64__)

// Boxes up to this area divide in single-precision floats exactly: the quotient of n + 1/2 by
// the area lies at least 1/2 area from a whole number, far more than a float's error.
constexpr uint64_t kFloatAreaLimit = 8192;

// One pixel of four channels out: the box sums times the area's inverse, the fraction dropped.
[[gnu::target("sse2")]] inline void PutFour(__m128i sum, __m128 inverse, uint8_t* out) {
    const __m128 exact = _mm_add_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(0.5f));
    const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(exact, inverse));
    const __m128i narrow = _mm_packs_epi32(q, q);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow));
    std::memcpy(out, &bytes, 4);
}

[[gnu::target("sse2")]] inline __m128i Column(const uint32_t* columns, int x) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * x));
}

// RowOut of four channels, all four sums moving together.
[[gnu::target("sse2")]] void RowOutFour(const uint32_t* columns, uint8_t* out, int w, int r,
                                        uint64_t area) {
    const __m128 inverse = _mm_set1_ps(1.0f / static_cast<float>(area));
    __m128i sum = _mm_setzero_si128();
    for (int x = 0; x < std::min(r, w); ++x) sum = _mm_add_epi32(sum, Column(columns, x));
    const int dropsFrom = std::min(r + 1, w), addsUntil = std::max(w - r, 0);
    int x = 0;
    for (; x < std::min(dropsFrom, addsUntil); ++x) {
        sum = _mm_add_epi32(sum, Column(columns, x + r));
        PutFour(sum, inverse, out + 4 * x);
    }
    for (; x < dropsFrom; ++x) PutFour(sum, inverse, out + 4 * x);
    for (; x < addsUntil; ++x) {
        sum = _mm_sub_epi32(_mm_add_epi32(sum, Column(columns, x + r)), Column(columns, x - r - 1));
        PutFour(sum, inverse, out + 4 * x);
    }
    for (; x < w; ++x) {
        sum = _mm_sub_epi32(sum, Column(columns, x - r - 1));
        PutFour(sum, inverse, out + 4 * x);
    }
}

#endif

// One row out, four channels at once where the box allows.
template <int kChannels, class Sum>
void RowOutFast(const uint32_t* columns, uint8_t* out, int w, int r, uint64_t area,
                const Quotient& byArea) {
#if defined(__i386__) || defined(__x86_64__)
    if (kChannels == 4 && sizeof(Sum) == 4 && area <= kFloatAreaLimit) {
        RowOutFour(columns, out, w, r, area);
        return;
    }
#endif
    (void)area;
    RowOut<kChannels, Sum>(columns, out, w, r, byArea);
}

template <int kChannels, class Sum>
void BlurPasses(uint8_t* data, int w, int h, int rx, int ry, int passes, ptrdiff_t rowBytes,
                BlurScratch& s) {
    const int rowLength = w * kChannels;
    const uint64_t area = (2 * uint64_t(rx) + 1) * (2 * uint64_t(ry) + 1);
    const Quotient byArea(area);
    // Rows are written in place, so each is kept as it was until the box no longer holds it:
    // the last ry + 1 rows, in turn.
    const int kept = std::min(ry + 1, h);
    s.columns.resize(static_cast<size_t>(rowLength));
    s.rows.resize(static_cast<size_t>(kept) * rowLength);
    uint32_t* columns = s.columns.data();
    const auto row = [&](int y) { return data + y * rowBytes; };
    const auto keptRow = [&](int y) {
        return s.rows.data() + static_cast<size_t>(y % kept) * rowLength;
    };
    for (int pass = 0; pass < passes; ++pass) {
        // Down the rows, each column's box sum moves on by the row that enters and the row that
        // leaves; the whole box is summed before the one division, so no fraction is lost
        // between the columns and the rows.
        std::fill(columns, columns + rowLength, 0u);
        for (int y = 0; y < std::min(ry, h); ++y) AddRow(columns, row(y), rowLength);
        for (int y = 0; y < h; ++y) {
            if (y + ry < h) AddRow(columns, row(y + ry), rowLength);
            if (y - ry - 1 >= 0) SubtractRow(columns, keptRow(y - ry - 1), rowLength);
            if (y + ry + 1 < h) std::memcpy(keptRow(y), row(y), static_cast<size_t>(rowLength));
            RowOutFast<kChannels, Sum>(columns, row(y), w, rx, area, byArea);
        }
    }
}

template <int kChannels>
void BlurPasses(uint8_t* data, int w, int h, int rx, int ry, int passes, ptrdiff_t rowBytes,
                BlurScratch& s) {
    // A box sum is at most 255 for each pixel the box holds within the block.
    const uint64_t most = 255 * std::min<uint64_t>(2 * uint64_t(rx) + 1, w) *
                          std::min<uint64_t>(2 * uint64_t(ry) + 1, h);
    if (most <= UINT32_MAX) {
        BlurPasses<kChannels, uint32_t>(data, w, h, rx, ry, passes, rowBytes, s);
    } else {
        BlurPasses<kChannels, uint64_t>(data, w, h, rx, ry, passes, rowBytes, s);
    }
}

}  // namespace

void BoxBlur(uint8_t* data, int w, int h, PixelBytes pixel, int rx, int ry, int passes,
             BlurScratch& scratch, int rowPixels) {
    if (w <= 0 || h <= 0 || (rx <= 0 && ry <= 0)) return;
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    const ptrdiff_t rowBytes =
        static_cast<ptrdiff_t>(rowPixels > 0 ? rowPixels : w) * static_cast<int>(pixel);
    if (pixel == PixelBytes::One) {
        BlurPasses<1>(data, w, h, rx, ry, passes, rowBytes, scratch);
    } else {
        BlurPasses<4>(data, w, h, rx, ry, passes, rowBytes, scratch);
    }
}

}  // namespace movie

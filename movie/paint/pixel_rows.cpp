#include "movie/paint/pixel_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace movie {

namespace {

// One pixel of OverRowHeld.
inline void OverHeld(const uint8_t* s, uint8_t* d) {
    if (s[3] == 0) return;
    const uint32_t keep = 255 - s[3];
    for (int c = 0; c < 4; ++c) {
        d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, s[c] + MulDiv255(d[c], keep)));
    }
}

// One pixel of MaskedOverRow.
inline void MaskedOver(const uint8_t* from, uint32_t m, uint8_t* to) {
    if (m == 0 || from[3] == 0) return;
    if ((m & from[3]) == 255) {
        std::memcpy(to, from, 4);
        return;
    }
    // Premultiplied, so the layer's colour fades with its alpha.
    const uint32_t a = MulDiv255(from[3], m);
    const uint32_t keep = 255 - a;
    for (int c = 0; c < 3; ++c) {
        to[c] = static_cast<uint8_t>(
            std::min<uint32_t>(255, MulDiv255(from[c], m) + MulDiv255(to[c], keep)));
    }
    to[3] = static_cast<uint8_t>(std::min<uint32_t>(255, a + MulDiv255(to[3], keep)));
}

#if defined(__i386__) || defined(__x86_64__)

// Every processor the programs run on has SSE2; the 32-bit build enables it for these loops
// alone, so that no floating-point code elsewhere changes with it.

// Two pixels of premultiplied colour `s` over `d`, a 16-bit lane a channel: d times what the
// colour's alpha leaves, divided by 255 and rounded as MulDiv255 does it, plus the colour. No
// lane passes 255 * 255 + 255 on the way.
[[gnu::target("sse2")]] inline __m128i OverLanes(__m128i s, __m128i d) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_set1_epi16(128));
    const __m128i scaled = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_add_epi16(s, scaled);
}

// Four pixels: each of `s` over `d`, the sums kept to their low byte (`held` false) or held at
// 255; pixels whose colour is clear keep what they were.
template <bool kHeld>
[[gnu::target("sse2")]] inline __m128i OverFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = OverLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i high = OverLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    if (kHeld) {
        low = _mm_min_epi16(low, _mm_set1_epi16(255));
        high = _mm_min_epi16(high, _mm_set1_epi16(255));
    } else {
        low = _mm_and_si128(low, _mm_set1_epi16(255));
        high = _mm_and_si128(high, _mm_set1_epi16(255));
    }
    const __m128i laid = _mm_packus_epi16(low, high);
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, laid));
}

// Which of four pixels are opaque (all bits) and which clear, as movemask bits.
[[gnu::target("sse2")]] inline int OpaqueMask(__m128i s) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(255)));
}
[[gnu::target("sse2")]] inline int ClearMask(__m128i s) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128()));
}

template <bool kHeld>
[[gnu::target("sse2")]] int OverFours(const uint8_t* s, uint8_t* d, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4, s += 16, d += 16) {
        const __m128i colors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        // Runs of opaque or clear pixels, common in art and layers, skip the arithmetic.
        if (OpaqueMask(colors) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), colors);
            continue;
        }
        if (ClearMask(colors) == 0xffff) continue;
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), OverFour<kHeld>(colors, under));
    }
    return i;
}

// MulDiv255 in each 16-bit lane.
[[gnu::target("sse2")]] inline __m128i MulDiv255Lanes(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels of MaskedOver in 16-bit lanes, `m` each pixel's coverage in all its lanes. The
// colour faded by the coverage, then over what is beneath by what its faded alpha leaves: one
// rule for all four channels, the alpha's faded self among them. Where the coverage is nothing
// the pixel comes out as it was, and where both are whole, as the layer's.
[[gnu::target("sse2")]] inline __m128i MaskedLanes(__m128i from, __m128i m, __m128i to) {
    const __m128i faded = MulDiv255Lanes(from, m);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(faded, 0xff), 0xff);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_min_epi16(_mm_add_epi16(faded, MulDiv255Lanes(to, keep)), _mm_set1_epi16(255));
}

[[gnu::target("sse2")]] int MaskedFours(const uint8_t* from, const uint8_t* cover, uint8_t* to,
                                        int count) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4, from += 16, to += 16) {
        uint32_t four;
        std::memcpy(&four, cover + i, 4);
        if (four == 0) continue;
        const __m128i layer = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (four == 0xffffffffu && OpaqueMask(layer) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), layer);
            continue;
        }
        // Each pixel's coverage in all four of its bytes, then in 16-bit lanes.
        __m128i m = _mm_cvtsi32_si128(static_cast<int>(four));
        m = _mm_unpacklo_epi8(m, m);
        m = _mm_unpacklo_epi16(m, m);
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
        const __m128i low = MaskedLanes(_mm_unpacklo_epi8(layer, zero), _mm_unpacklo_epi8(m, zero),
                                        _mm_unpacklo_epi8(under, zero));
        const __m128i high = MaskedLanes(_mm_unpackhi_epi8(layer, zero), _mm_unpackhi_epi8(m, zero),
                                         _mm_unpackhi_epi8(under, zero));
        const __m128i laid = _mm_packus_epi16(low, high);
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(layer, 24), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_or_si128(_mm_and_si128(clear, under), _mm_andnot_si128(clear, laid)));
    }
    return i;
}

[[gnu::target("sse2")]] int HoldFours(uint8_t* pixels, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4, pixels += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        // Each pixel's alpha in all four of its bytes.
        __m128i alpha = _mm_srli_epi32(p, 24);
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_min_epu8(p, alpha));
    }
    return i;
}

#else

template <bool kHeld>
int OverFours(const uint8_t*, uint8_t*, int) {
    return 0;
}

int HoldFours(uint8_t*, int) {
    return 0;
}

int MaskedFours(const uint8_t*, const uint8_t*, uint8_t*, int) {
    return 0;
}

#endif

}  // namespace

void OverRow(const PremultipliedColor* colors, uint8_t* pixels, int count) {
    static_assert(sizeof(PremultipliedColor) == 4);
    const int done = OverFours<false>(reinterpret_cast<const uint8_t*>(colors), pixels, count);
    for (int i = done; i < count; ++i) Over(pixels + 4 * i, colors[i], 255);
}

void OverRowHeld(const uint8_t* layer, uint8_t* under, int count) {
    const int done = OverFours<true>(layer, under, count);
    for (int i = done; i < count; ++i) OverHeld(layer + 4 * i, under + 4 * i);
}

void MaskedOverRow(const uint8_t* layer, const uint8_t* cover, uint8_t* under, int count) {
    const int done = MaskedFours(layer, cover, under, count);
    for (int i = done; i < count; ++i) MaskedOver(layer + 4 * i, cover[i], under + 4 * i);
}

void HoldToAlpha(uint8_t* pixels, int count) {
    const int done = HoldFours(pixels, count);
    for (uint8_t* p = pixels + 4 * done; p < pixels + 4 * count; p += 4) {
        for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
    }
}

}  // namespace movie

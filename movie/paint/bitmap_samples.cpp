/*
 * Fetches a run of bitmap pixels by stepping a 16.16 fixed-point position, either taking the pixel
 * under it or blending the four around it. Blending has an SSE2 form for x86 and a portable one,
 * chosen at build time; both round after mixing across and again after mixing down, so they give
 * identical colours. No bounds are checked, so the caller must keep the whole run inside the
 * bitmap.
 */
#include "movie/paint/bitmap_samples.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace movie {

namespace {

// Drops the 16 fraction bits to get row and column, which must not be negative. With width 10, u =
// 163840 (2.5) and v = 196608 (3.0), the byte offset is (3 * 10 + 2) * 4 = 128.
inline const uint8_t* At(const uint8_t* pixels, int width, int64_t u, int64_t v) {
    return pixels + (static_cast<size_t>(v >> 16) * static_cast<size_t>(width) +
                     static_cast<size_t>(u >> 16)) *
                        4;
}

#if defined(__i386__) || defined(__x86_64__)

// As SmoothWord, a 16-bit lane a channel: the upper pair of pixels in the low half of each
// register, the lower pair in the high half, both mixed across at once and then together.
// Every lane stays below 65536 on the way, as in the word-wide rule.
[[gnu::target("sse2")]] void SmoothRun(const uint8_t* pixels, int width, int64_t u, int64_t v,
                                       int64_t du, int64_t dv, int count, PremultipliedColor* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i whole = _mm_set1_epi16(256);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const uint8_t* p = At(pixels, width, u, v);
        // Loads 8 bytes, the pixel and its right neighbour, so both must exist even when the
        // fraction is zero.
        const __m128i upper = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i lower = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + rowBytes));
        // [p00 p01 p10 p11]: the left pixels of both rows, then the right ones.
        const __m128i sides = _mm_unpacklo_epi32(upper, lower);
        const __m128i left = _mm_unpacklo_epi8(sides, zero);
        const __m128i right = _mm_unpackhi_epi8(sides, zero);
        // Keeps the top 8 of the 16 fraction bits: 2.5 gives 128.
        const __m128i fx = _mm_set1_epi16(static_cast<short>((u >> 8) & 0xff));
        // The largest sum is 255 * 256 + 128 = 65408, which has the top bit set, so the shift has
        // to be the logical one.
        const __m128i across = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(whole, fx)),
                                        _mm_mullo_epi16(right, fx)),
                          half),
            8);
        const __m128i fy = _mm_set1_epi16(static_cast<short>((v >> 8) & 0xff));
        // Brings the lower row's result down beside the upper row's; only the low half of the next
        // mix is used.
        const __m128i below = _mm_unpackhi_epi64(across, across);
        const __m128i mixed = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(across, _mm_sub_epi16(whole, fy)),
                                        _mm_mullo_epi16(below, fy)),
                          half),
            8);
        out[i] =
            ColorOfWord(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero))));
    }
}

#else

void SmoothRun(const uint8_t* pixels, int width, int64_t u, int64_t v, int64_t du, int64_t dv,
               int count, PremultipliedColor* out) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const uint8_t* p = At(pixels, width, u, v);
        const uint32_t word =
            SmoothWord(p, p + 4, p + rowBytes, p + rowBytes + 4,
                       static_cast<uint32_t>(u >> 8) & 0xff, static_cast<uint32_t>(v >> 8) & 0xff);
        out[i] = ColorOfWord(word);
    }
}

#endif

}  // namespace

// Copies four bytes straight into each output, so PremultipliedColor must keep its channels in the
// bitmap's byte order.
void SampleNearestRun(const uint8_t* pixels, int width, int64_t u, int64_t v, int64_t du,
                      int64_t dv, int count, PremultipliedColor* out) {
    for (int i = 0; i < count; ++i, u += du, v += dv)
        std::memcpy(out + i, At(pixels, width, u, v), 4);
}

void SampleSmoothRun(const uint8_t* pixels, int width, int64_t u, int64_t v, int64_t du, int64_t dv,
                     int count, PremultipliedColor* out) {
    SmoothRun(pixels, width, u, v, du, dv, count, out);
}

}  // namespace movie

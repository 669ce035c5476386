#pragma once
// Bitmap pixels read for a run of device pixels that all fall within the bitmap: each from the
// nearest bitmap pixel, or mixed between the four around it.

#include <cstdint>
#include <cstring>

#include "movie/paint/paint.h"

namespace movie {

// An RGBA word as the colour it holds, bytes in the order they lie in a row.
inline PremultipliedColor ColorOfWord(uint32_t word) {
    uint8_t bytes[4];
    std::memcpy(bytes, &word, 4);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// `f` 256ths of RGBA word `b`, the rest of `a`, each channel rounded; two channels at a time in
// 16-bit lanes, where weights of 8 bits keep each lane in range.
inline uint32_t MixWords(uint32_t a, uint32_t b, uint32_t f) {
    constexpr uint32_t kEven = 0x00ff00ff, kHalf = 0x00800080;
    const uint32_t ae = a & kEven, ao = (a >> 8) & kEven;
    const uint32_t be = b & kEven, bo = (b >> 8) & kEven;
    const uint32_t e = ((ae * (256 - f) + be * f + kHalf) >> 8) & kEven;
    const uint32_t o = ((ao * (256 - f) + bo * f + kHalf) >> 8) & kEven;
    return e | o << 8;
}

// The smoothed sample between pixels (col, row), (col + 1, row), (col, row + 1) and
// (col + 1, row + 1), weighted by the fractions fx and fy in 256ths.
inline uint32_t SmoothWord(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01,
                           const uint8_t* p11, uint32_t fx, uint32_t fy) {
    uint32_t w00, w10, w01, w11;
    std::memcpy(&w00, p00, 4);
    std::memcpy(&w10, p10, 4);
    std::memcpy(&w01, p01, 4);
    std::memcpy(&w11, p11, 4);
    return MixWords(MixWords(w00, w10, fx), MixWords(w01, w11, fx), fy);
}

// A run of `count` device pixels at bitmap positions u, u + du, ... and v, v + dv, ... (pixels
// in 1/65536ths), every one of which, and for smoothing its right and lower neighbour too, lies
// within the `width`-pixel-wide rows of `pixels`: the colour of each into `out`.
void SampleNearestRun(const uint8_t* pixels, int width, int64_t u, int64_t v, int64_t du,
                      int64_t dv, int count, PremultipliedColor* out);
void SampleSmoothRun(const uint8_t* pixels, int width, int64_t u, int64_t v, int64_t du, int64_t dv,
                     int count, PremultipliedColor* out);

}  // namespace movie

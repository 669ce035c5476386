#pragma once
// The box blur every blurring filter is made of.

#include <cstdint>
#include <vector>

namespace movie {

// Working space of the blur, kept from one filter to the next.
struct BlurScratch {
    std::vector<uint32_t> columns;  // each column's sum over the box's rows
    std::vector<uint8_t> rows;      // rows as they were, until the box has passed them
};

// What a pixel of a blurred block is: one byte (a plane of alpha) or four (RGBA).
enum class PixelBytes { One = 1, Four = 4 };

// Blurs a w x h block of pixels, rows `rowPixels` pixels apart (w when 0), `passes` times: each
// pass averages a box of 2 * rx + 1 by 2 * ry + 1 pixels, with nothing beyond the block, and
// drops the fraction.
void BoxBlur(uint8_t* data, int w, int h, PixelBytes pixel, int rx, int ry, int passes,
             BlurScratch& scratch, int rowPixels = 0);

}  // namespace movie

#pragma once
// The box blur every blurring filter is made of.

#include <cstdint>
#include <vector>

namespace movie {

// Blurs a w x h block of `channels` interleaved bytes a pixel, rows `rowPixels` pixels apart
// (w when 0), `passes` times: each pass averages a box of 2 * rx + 1 by 2 * ry + 1 pixels, with
// nothing beyond the block, and drops the fraction. `sums` is working space.
void BoxBlur(uint8_t* data, int w, int h, int channels, int rx, int ry, int passes,
             std::vector<uint32_t>& sums, int rowPixels = 0);

}  // namespace movie

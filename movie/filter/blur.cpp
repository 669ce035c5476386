#include "movie/filter/blur.h"

#include <algorithm>
#include <cstddef>

namespace movie {

namespace {

// One line of n values `step` bytes apart, averaged over a box of 2r + 1 through `line`.
void BlurLine(uint8_t* values, int n, ptrdiff_t step, int r, std::vector<uint8_t>& line) {
    line.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) line[i] = values[i * step];
    const uint32_t width = 2 * static_cast<uint32_t>(r) + 1;
    uint32_t sum = 0;
    for (int i = 0; i < std::min(r, n); ++i) sum += line[i];
    for (int i = 0; i < n; ++i) {
        if (i + r < n) sum += line[i + r];
        if (i - r - 1 >= 0) sum -= line[i - r - 1];
        values[i * step] = static_cast<uint8_t>(sum / width);
    }
}

}  // namespace

void BoxBlur(uint8_t* data, int w, int h, int channels, int rx, int ry, int passes,
             std::vector<uint8_t>& line, int rowPixels) {
    if (w <= 0 || h <= 0 || (rx <= 0 && ry <= 0)) return;
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(rowPixels > 0 ? rowPixels : w) * channels;
    for (int pass = 0; pass < passes; ++pass) {
        if (rx > 0) {
            for (int y = 0; y < h; ++y) {
                for (int c = 0; c < channels; ++c) {
                    BlurLine(data + y * rowBytes + c, w, channels, rx, line);
                }
            }
        }
        if (ry > 0) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < channels; ++c) {
                    BlurLine(data + static_cast<ptrdiff_t>(x) * channels + c, h, rowBytes, ry,
                             line);
                }
            }
        }
    }
}

}  // namespace movie

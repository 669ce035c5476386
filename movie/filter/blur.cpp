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
    for (int i = 0; i < n; ++i) {
        if (i + r < n) sum += in[(i + r) * inStep];
        if (i - r - 1 >= 0) sum -= in[(i - r - 1) * inStep];
        out[i * outStep] = sum;
    }
}

}  // namespace

void BoxBlur(uint8_t* data, int w, int h, int channels, int rx, int ry, int passes,
             std::vector<uint32_t>& sums, int rowPixels) {
    if (w <= 0 || h <= 0 || (rx <= 0 && ry <= 0)) return;
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(rowPixels > 0 ? rowPixels : w) * channels;
    const uint32_t area = (2 * static_cast<uint32_t>(rx) + 1) * (2 * static_cast<uint32_t>(ry) + 1);
    sums.resize(static_cast<size_t>(w) * h + static_cast<size_t>(std::max(w, h)));
    uint32_t* column = sums.data() + static_cast<size_t>(w) * h;
    for (int pass = 0; pass < passes; ++pass) {
        for (int c = 0; c < channels; ++c) {
            // The whole box is summed before the one division, so no fraction is lost between
            // the rows and the columns.
            for (int y = 0; y < h; ++y) {
                BoxSums(data + y * rowBytes + c, channels, &sums[static_cast<size_t>(y) * w], 1, w,
                        rx);
            }
            for (int x = 0; x < w; ++x) {
                BoxSums(&sums[x], w, column, 1, h, ry);
                for (int y = 0; y < h; ++y) {
                    data[y * rowBytes + static_cast<ptrdiff_t>(x) * channels + c] =
                        static_cast<uint8_t>(column[y] / area);
                }
            }
        }
    }
}

}  // namespace movie

#pragma once
// Runs a display object's filters over the layer it was drawn into (premultiplied RGBA, the size
// of the picture), within a box of that layer.

#include <cstdint>
#include <vector>

#include "movie/filter/blur.h"
#include "movie/filter/filters.h"
#include "movie/image.h"

namespace movie {

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// How far, in pixels, the filters may spread what they are given, at `scale` pixels a stage
// pixel.
struct FilterReach {
    int x = 0, y = 0;
};
FilterReach ReachOf(const std::vector<Filter>& filters, double scale);

// The half width of the box a blur of `blur` stage pixels becomes at `scale`: the reference
// player keeps an odd box no wider than the blur, so 2 pixels do not blur at all and 4 spread
// one pixel each way.
int BlurRadius(double blur, double scale);

// Buffers reused from one filter to the next.
struct FilterScratch {
    std::vector<uint8_t> alpha, out;
    BlurScratch blur;
};

// Applies `filters` in order to `box` of `layer`; pixels outside the box are neither read nor
// written.
void ApplyFilters(const std::vector<Filter>& filters, double scale, Image& layer, PixelBox box,
                  FilterScratch& scratch);

}  // namespace movie

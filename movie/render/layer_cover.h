#pragma once
// Draws the layers of a shape (its style groups, each painted over those before it) from the
// top down. A pixel that a layer paints opaque whatever lay under it is final once laid, and the
// layers below pass it over; what a layer lays over what lies under it (a pixel covered in part,
// a translucent colour) waits, and is laid layer by layer from the bottom up once every layer
// has been swept. Each pixel ends as drawing the layers bottom up would leave it, to the bit,
// and costs only the layers from its topmost opaque one up: detailed art is drawn in layers
// that mostly cover one another.
//
// Everything a layer lays is source-over of one premultiplied colour with full weight, which is
// what every pixel of a sweep onto a picture without masks comes to (see Over).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "movie/paint/paint.h"

namespace movie {

class LayerCover {
  public:
    // Starts a stretch of layers drawn onto `pixels`, RGBA rows of `width` pixels, `height` rows.
    void Start(uint8_t* pixels, int width, int height);
    // The layers come top down: each after the one above it.
    void NextLayer() { layerStart_.push_back(waiting_.size()); }
    // Lays what waits, bottom up, and forgets the cover.
    void Finish();

    bool Covered(int y, int x) const { return (Row(y)[x >> 6] >> (x & 63)) & 1; }
    // Whether any column of [x, end) in any row of [y, yEnd) is open.
    bool AnyOpen(int y, int yEnd, int x, int end) const;
    // Calls open(from, to) for each stretch of columns [from, to) within [x, end) of row `y`
    // that no layer above has covered, left to right.
    template <class Open>
    void ForEachOpen(int y, int x, int end, Open&& open) const;

    // Pixel (x, y) of this layer: `color` over what lies under it.
    void Lay(int y, int x, PremultipliedColor color) {
        if (color.a == 0) return;
        if (color.a == 255) {
            std::memcpy(Pixel(x, y), &color, 4);
            Cover(y, x, x + 1);
            return;
        }
        waiting_.push_back({Offset(x, y), 1, color});
    }
    // Open columns [x, end) of row `y`, each laid with `color`.
    void LayRun(int y, int x, int end, PremultipliedColor color) {
        if (color.a == 0) return;
        if (color.a == 255) {
            LayOpaqueRun(y, x, end, PixelWord(color.r, color.g, color.b, 255));
            return;
        }
        waiting_.push_back({Offset(x, y), static_cast<uint32_t>(end - x), color});
    }
    // Open columns [x, end) of row `y` set to the opaque pixel word `word` (see PixelWord).
    void LayOpaqueRun(int y, int x, int end, uint32_t word) {
        FillPixels(Pixel(x, y), static_cast<size_t>(end - x), word);
        Cover(y, x, end);
    }

  private:
    struct Waiting {
        uint32_t offset, length;  // pixels from the picture's first
        PremultipliedColor color;
    };
    uint64_t* Row(int y) { return covered_.data() + static_cast<size_t>(y) * words_; }
    const uint64_t* Row(int y) const { return covered_.data() + static_cast<size_t>(y) * words_; }
    uint32_t Offset(int x, int y) const {
        return static_cast<uint32_t>(static_cast<size_t>(y) * width_ + x);
    }
    uint8_t* Pixel(int x, int y) { return pixels_ + 4 * static_cast<size_t>(Offset(x, y)); }
    // Marks columns [x, end) of row `y` covered.
    void Cover(int y, int x, int end);

    uint8_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    size_t words_ = 0;                   // of a row's cover
    std::vector<uint64_t> covered_;      // a bit a pixel, row by row
    int dirtyFirst_ = 0, dirtyEnd_ = 0;  // rows with bits set
    std::vector<Waiting> waiting_;       // each layer's, top down
    std::vector<size_t> layerStart_;     // where each layer's start in waiting_
};

template <class Open>
void LayerCover::ForEachOpen(int y, int x, int end, Open&& open) const {
    const uint64_t* row = Row(y);
    while (x < end) {
        // The first open column at or after x...
        size_t w = static_cast<size_t>(x) >> 6;
        uint64_t bits = ~row[w] & (~uint64_t{0} << (x & 63));
        while (bits == 0) {
            if (static_cast<int>(++w * 64) >= end) return;
            bits = ~row[w];
        }
        const int from = static_cast<int>(w * 64) + std::countr_zero(bits);
        if (from >= end) return;
        // ...and the first covered one after it.
        bits = row[w] & (~uint64_t{0} << (from & 63));
        int to = end;
        while (bits == 0) {
            if (static_cast<int>(++w * 64) >= end) break;
            bits = row[w];
        }
        if (bits != 0) to = std::min(end, static_cast<int>(w * 64) + std::countr_zero(bits));
        open(from, to);
        x = to;
    }
}

}  // namespace movie

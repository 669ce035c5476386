/*
 * Keeps one bit per pixel, 64 columns to a word, marking what is already final, and holds back
 * translucent colours until they can be blended in order. Start sizes the bitmap, the inline Lay
 * calls mark bits through Cover or queue a colour, and Finish blends the queue and clears the
 * bits. NextLayer has to come before a layer's first Lay, since Finish reaches queued entries only
 * through layerStart_.
 */
#include "movie/render/layer_cover.h"

#include <algorithm>

namespace movie {

void LayerCover::Start(uint8_t* pixels, int width, int height) {
    // A stretch left unfinished (its drawing cut short) leaves its cover behind.
    if (dirtyFirst_ < dirtyEnd_) std::fill(Row(dirtyFirst_), Row(dirtyEnd_), uint64_t{0});
    pixels_ = pixels;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Changes only after the clear above, because Row() strides by the old words_.
    words_ = (static_cast<size_t>(width_) + 63) / 64;
    // The cover is kept clear between stretches: only the rows used are cleared, at the end.
    if (covered_.size() < words_ * static_cast<size_t>(height_)) {
        covered_.assign(words_ * static_cast<size_t>(height_), 0);
    }
    // An empty range, so that Cover's min and max can widen it from the first row.
    dirtyFirst_ = height_;
    dirtyEnd_ = 0;
    waiting_.clear();
    layerStart_.clear();
}

void LayerCover::Cover(int y, int x, int end) {
    dirtyFirst_ = std::min(dirtyFirst_, y);
    dirtyEnd_ = std::max(dirtyEnd_, y + 1);
    uint64_t* row = Row(y);
    size_t w = static_cast<size_t>(x) >> 6;
    const size_t last = static_cast<size_t>(end - 1) >> 6;
    const uint64_t head = ~uint64_t{0} << (x & 63);
    // Needs x < end. For [60, 70), head keeps bits 60 to 63 of word 0 and tail bits 0 to 5 of word
    // 1.
    const uint64_t tail = ~uint64_t{0} >> (63 - ((end - 1) & 63));
    if (w == last) {
        row[w] |= head & tail;
        return;
    }
    row[w] |= head;
    while (++w < last) row[w] = ~uint64_t{0};
    row[last] |= tail;
}

bool LayerCover::AnyOpen(int y, int yEnd, int x, int end) const {
    if (x >= end) return false;
    const size_t first = static_cast<size_t>(x) >> 6, last = static_cast<size_t>(end - 1) >> 6;
    const uint64_t head = ~uint64_t{0} << (x & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - ((end - 1) & 63));
    for (; y < yEnd; ++y) {
        const uint64_t* row = Row(y);
        if (first == last) {
            if (~row[first] & head & tail) return true;
            continue;
        }
        if ((~row[first] & head) || (~row[last] & tail)) return true;
        for (size_t w = first + 1; w < last; ++w) {
            if (~row[w]) return true;
        }
    }
    return false;
}

void LayerCover::Finish() {
    // Bottom up: the last layer recorded first.
    size_t end = waiting_.size();
    // With starts {0, 3} and five entries, 3 and 4 are laid first, then 0 to 2.
    for (size_t layer = layerStart_.size(); layer-- > 0;) {
        for (size_t k = layerStart_[layer]; k < end; ++k) {
            const Waiting& w = waiting_[k];
            uint8_t* pixel = pixels_ + 4 * static_cast<size_t>(w.offset);
            for (uint32_t i = 0; i < w.length; ++i, pixel += 4) Over(pixel, w.color, 255);
        }
        end = layerStart_[layer];
    }
    waiting_.clear();
    layerStart_.clear();
    if (dirtyFirst_ < dirtyEnd_) {
        std::fill(Row(dirtyFirst_), Row(dirtyEnd_), uint64_t{0});
    }
    dirtyFirst_ = height_;
    dirtyEnd_ = 0;
}

}  // namespace movie

/*
 * Turns inflated bitmap data into RGBA bytes, four a pixel, in the order the rows are stored.
 * LosslessDataSize comes first: it rejects sizes and formats that cannot be decoded and gives the
 * byte count the caller must supply. DecodeLossless then relies on that check and reads without
 * testing the length again. Both take the row stride from RowBytes, so the promised size and the
 * reads agree.
 */
#include "movie/bitmap/lossless.h"

#include <algorithm>
#include <array>

namespace movie {

namespace {

size_t Padded(size_t rowBytes) {
    // Rounds up to a multiple of four: 5 becomes 8, while 8 stays 8.
    return (rowBytes + 3) & ~size_t{3};
}

size_t RowBytes(const LosslessLayout& layout) {
    const size_t width = static_cast<size_t>(layout.width);
    switch (layout.format) {
        case 3:
            return Padded(width);
        case 4:
            return Padded(width * 2);
        default:
            // Four bytes a pixel are already a multiple of four, so no padding is needed.
            return width * 4;
    }
}

// A premultiplied colour brighter than its alpha is not a colour; it is cut to the alpha.
std::array<uint8_t, 4> ClampedToAlpha(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {std::min(r, a), std::min(g, a), std::min(b, a), a};
}

}  // namespace

std::optional<size_t> LosslessDataSize(const LosslessLayout& layout) {
    if (layout.width <= 0 || layout.height <= 0) return std::nullopt;
    size_t table = 0;
    switch (layout.format) {
        case 3:
            table = static_cast<size_t>(layout.colorTableSize) * (layout.withAlpha ? 4 : 3);
            break;
        case 4:
        case 5:
            break;
        default:
            return std::nullopt;
    }
    return table + RowBytes(layout) * static_cast<size_t>(layout.height);
}

std::vector<uint8_t> DecodeLossless(const LosslessLayout& layout, std::span<const uint8_t> data) {
    const size_t width = static_cast<size_t>(layout.width);
    const size_t height = static_cast<size_t>(layout.height);
    std::vector<uint8_t> out(width * height * 4);
    const size_t rowBytes = RowBytes(layout);
    const uint8_t opaqueOrClear = layout.withAlpha ? 0 : 255;
    if (layout.format == 3) {
        const size_t entry = layout.withAlpha ? 4 : 3;
        const size_t tableSize = static_cast<size_t>(layout.colorTableSize);
        // All 256 entries exist whatever the stored table's size, so any index byte can be looked
        // up without a bounds check.
        std::vector<std::array<uint8_t, 4>> table(256, {0, 0, 0, opaqueOrClear});
        for (size_t i = 0; i < tableSize && i < 256; ++i) {
            const uint8_t* c = &data[i * entry];
            table[i] = ClampedToAlpha(c[0], c[1], c[2], layout.withAlpha ? c[3] : 255);
        }
        const uint8_t* rows = data.data() + tableSize * entry;
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                const auto& c = table[rows[y * rowBytes + x]];
                std::copy(c.begin(), c.end(), &out[(y * width + x) * 4]);
            }
        }
        return out;
    }
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = data.data() + y * rowBytes;
        for (size_t x = 0; x < width; ++x) {
            std::array<uint8_t, 4> c;
            if (layout.format == 4) {
                // One reserved bit, then five bits each of red, green and blue, high byte first.
                const unsigned v = static_cast<unsigned>(row[x * 2]) << 8 | row[x * 2 + 1];
                // Repeats the top bits in the low ones so the full range is reached: 31 gives 248
                // | 7 = 255, 16 gives 128 | 4 = 132.
                auto widen = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
                c = {widen(v >> 10 & 31), widen(v >> 5 & 31), widen(v & 31), 255};
            } else {
                const uint8_t* p = row + x * 4;
                // Alpha is stored first here, unlike in the colour table; without alpha that byte
                // is ignored.
                c = ClampedToAlpha(p[1], p[2], p[3], layout.withAlpha ? p[0] : 255);
            }
            std::copy(c.begin(), c.end(), &out[(y * width + x) * 4]);
        }
    }
    return out;
}

}  // namespace movie

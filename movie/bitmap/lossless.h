#pragma once
// The pixel data of DefineBitsLossless and DefineBitsLossless2, after inflating, as premultiplied
// RGBA.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace movie {

struct LosslessLayout {
    uint8_t format = 0;  // 3 colour-mapped, 4 15-bit, 5 24/32-bit
    bool withAlpha = false;  // DefineBitsLossless2: RGBA colour tables, ARGB pixels
    int width = 0, height = 0;
    int colorTableSize = 0;  // entries, format 3 only
};

// Bytes the inflated data must hold for `layout`: the colour table, then rows each padded to a
// multiple of four bytes. Nothing for a format the tag does not have.
std::optional<size_t> LosslessDataSize(const LosslessLayout& layout);

// Premultiplied RGBA pixels from data of exactly LosslessDataSize bytes. The format stores
// DefineBitsLossless2 colours premultiplied already; a colour brighter than its alpha is cut to it.
// An index past the colour table gives a clear pixel (black, for the opaque tag).
std::vector<uint8_t> DecodeLossless(const LosslessLayout& layout, std::span<const uint8_t> data);

}  // namespace movie

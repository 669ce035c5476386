#pragma once
// Reads back the bitmap files a capture writes (24-bit, bottom-up, rows padded to 4 bytes), from
// the bytes alone, so a test sees what any other reader of the file would.

#include <cstdint>
#include <optional>
#include <string>

#include "movie/image.h"

namespace capture_tests {

inline uint32_t U32At(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// The picture, opaque; nothing when the bytes are not such a bitmap.
inline std::optional<movie::Image> ReadBitmap(const std::string& bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    if (U32At(bytes, 2) != bytes.size() || U32At(bytes, 14) != 40) return std::nullopt;
    const auto width = static_cast<int32_t>(U32At(bytes, 18));
    const auto height = static_cast<int32_t>(U32At(bytes, 22));
    const uint32_t planesAndBits = U32At(bytes, 26);
    if (width <= 0 || height <= 0 || planesAndBits != (1u | 24u << 16) || U32At(bytes, 30) != 0) {
        return std::nullopt;
    }
    const size_t offset = U32At(bytes, 10);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (offset + stride * height != bytes.size()) return std::nullopt;
    movie::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        const size_t row = offset + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<uint8_t>(bytes[row + x * 3 + 2]);
            p[1] = static_cast<uint8_t>(bytes[row + x * 3 + 1]);
            p[2] = static_cast<uint8_t>(bytes[row + x * 3]);
            p[3] = 0xFF;
        }
    }
    return image;
}

// `image` as an opaque picture, the way a 24-bit file keeps it.
inline movie::Image Opaque(movie::Image image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;
    return image;
}

}  // namespace capture_tests

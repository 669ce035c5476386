#pragma once
// Pictures as files: Windows bitmaps (24 or 32 bits a pixel) and PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "movie/image.h"

namespace movie {

enum class BmpBits : uint8_t { Rgb24 = 24, Rgba32 = 32 };

// A bottom-up BITMAPINFOHEADER bitmap. 24 bits drop alpha and pad each row to 4 bytes; 32 bits
// keep alpha in the fourth byte of each pixel (blue, green, red, alpha order).
std::vector<uint8_t> EncodeBmp(const Image& image, BmpBits bits);

// An 8-bit RGBA PNG, non-interlaced, one IDAT chunk.
std::vector<uint8_t> EncodePng(const Image& image);

// Writes `image` to `path` in the format its extension names: ".png", or ".bmp" (24 bits; the
// pictures are opaque and every viewer reads those). Fails for any other extension.
varnex::Result WriteImageFile(const std::wstring& path, const Image& image);

}  // namespace movie

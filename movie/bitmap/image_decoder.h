#pragma once
// The compressed pictures a movie may carry (JPEG, PNG, GIF), decoded by the platform's own
// libraries: libjpeg-turbo, libpng and giflib on Linux, the Windows Imaging Component on Windows.
// One implementation is built per platform; the engine sees only this.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "movie/image.h"

namespace movie {

enum class ImageCodec : uint8_t { Jpeg, Png, Gif };

struct DecodeLimits {
    int maxSide = 8192;                       // pixels, either way
    size_t maxPixels = size_t{8192} * 8192;  // width * height
};

// The picture in straight (not premultiplied) RGBA, or nothing when the data is damaged, ends
// early, or describes a picture past the limits; no more than the limits allow is allocated.
// JPEG data must be one complete stream (see JoinJpegStream); GIF gives its first frame.
std::optional<Image> DecodeImage(ImageCodec codec, std::span<const uint8_t> data,
                                 const DecodeLimits& limits);

}  // namespace movie

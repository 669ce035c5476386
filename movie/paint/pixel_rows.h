#pragma once
// Rows of premultiplied colour laid source-over onto RGBA rows several pixels a step: the loops
// that full-screen bitmaps, gradients and layers spend their time in. Each gives exactly the
// pixels of the one-pixel rule it stands for.

#include <cstdint>

#include "movie/paint/paint.h"

namespace movie {

// Each of the `count` colours source-over onto the pixel it lands on, as Over lays a colour
// covering its pixel whole.
void OverRow(const PremultipliedColor* colors, uint8_t* pixels, int count);

// `count` premultiplied RGBA pixels of a layer source-over onto `under`, each channel held at
// 255; pixels the layer leaves clear are passed over.
void OverRowHeld(const uint8_t* layer, uint8_t* under, int count);

// `count` premultiplied RGBA pixels of a layer, each faded by the mask coverage `cover` (0..255)
// of its pixel, source-over onto `under`, each channel held at 255; pixels the layer leaves clear
// are passed over, and a pixel covered whole by an opaque one simply replaces what is there.
void MaskedOverRow(const uint8_t* layer, const uint8_t* cover, uint8_t* under, int count);

// Each colour channel of `count` RGBA pixels held to the pixel's alpha.
void HoldToAlpha(uint8_t* pixels, int count);

}  // namespace movie

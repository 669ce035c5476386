#pragma once
// Brings a layer an object was drawn into (premultiplied RGBA) onto what lies beneath it, by the
// object's blend mode.

#include <cstdint>

#include "movie/filter/apply_filters.h"
#include "movie/image.h"
#include "movie/model.h"

namespace movie {

// The format's blend mode numbers; 0 reads as Normal.
enum class BlendMode : uint8_t {
    Normal = 1,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

// Unknown numbers read as Normal.
BlendMode BlendModeOf(uint8_t value);

// Whether an object with this mode must be drawn into a layer of its own: every mode but Normal,
// and Alpha and Erase only where there is a layer beneath them to act on.
bool NeedsLayer(BlendMode mode, bool insideLayer);

// Composites `box` of `layer` onto the same pixels of `under` by `mode`.
void CompositeLayer(const Image& layer, Image& under, PixelBox box, BlendMode mode);

// Whether `transform` changes any value of any channel.
bool ChangesColors(const ColorTransform& transform);

// Applies `transform` to the straight colours of `box` of the premultiplied `layer`; one that
// changes nothing only holds each colour channel to its alpha (HoldToAlpha).
void TransformLayer(Image& layer, PixelBox box, const ColorTransform& transform);

}  // namespace movie

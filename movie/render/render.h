#pragma once
// Draws the display list of a movie into an image.

#include "movie/display.h"
#include "movie/image.h"
#include "movie/model.h"

namespace movie {

enum class Quality : uint8_t {
    Low,   // no anti-aliasing: each pixel is in or out by its centre
    High,  // anti-aliased
};

struct RenderOptions {
    Quality quality = Quality::High;
};

// Fills `target` (already sized) with the movie's background colour (white when none is set)
// and draws the root display list scaled as "show all": the whole stage, scaled uniformly to fit
// the image and centred.
void RenderFrame(const Movie& movie, const TimelineState& root, Image& target,
                 const RenderOptions& options);

}  // namespace movie

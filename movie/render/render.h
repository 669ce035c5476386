#pragma once
// Draws the display list of a movie into an image.

#include <optional>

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

// The stage's twips to the pixels of a `width` x `height` picture as RenderFrame places the
// stage in it; none for a picture or a stage without area.
std::optional<Matrix> StageView(const Movie& movie, int width, int height);

}  // namespace movie

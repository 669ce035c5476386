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

// Draws only rows [firstRow, endRow) of what RenderFrame draws, leaving the other rows as they
// are. Each thread draws with buffers of its own, so several threads may draw disjoint rows of
// one picture at once; where no filter spreads an object's pixels, the rows come out exactly as
// in the whole frame.
void RenderFrameRows(const Movie& movie, const TimelineState& root, Image& target,
                     const RenderOptions& options, int firstRow, int endRow);

// Whether any object of the display list has filters, which blur or move its pixels beyond
// where it lies: such frames are drawn whole, not in rows.
bool SpreadsBeyondItsPixels(const TimelineState& list, int nesting = 0);

// The stage's twips to the pixels of a `width` x `height` picture as RenderFrame places the
// stage in it; none for a picture or a stage without area.
std::optional<Matrix> StageView(const Movie& movie, int width, int height);

}  // namespace movie

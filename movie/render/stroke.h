#pragma once
// Turns a stroked polyline into polygons to fill, so strokes go through the same rasterizer as
// fills.

#include <vector>

#include "movie/geometry.h"
#include "movie/model.h"

namespace movie {

struct StrokeStyle {
    double width = 1;  // full width, same units as the points
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3;  // miter length limit as a multiple of half the width
};

// The outline of `line` stroked with `style`, as closed polygons to be filled with the non-zero
// winding rule. A closed line (first point equals last) is joined at its ends instead of capped.
// Round parts are flattened so that no point strays more than `tolerance` from the true curve.
std::vector<Polyline> StrokePolyline(const Polyline& line, const StrokeStyle& style,
                                     double tolerance);

}  // namespace movie

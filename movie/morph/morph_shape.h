#pragma once
// A shape tween at a ratio: every style and edge of the start and end shapes mixed.

#include <cstdint>

#include "movie/model.h"

namespace movie {

// The shape `morph` shows at `ratio` (0 = its start, 65535 = its end), into `out`, whose storage
// is reused so that a tween playing frame after frame does not allocate.
void MorphAt(const MorphShape& morph, uint16_t ratio, Shape& out);

}  // namespace movie

#pragma once
// Gradient colour ramps: 256 entries indexed by ratio, and the spread modes that map a position
// on the gradient axis to an entry.

#include <algorithm>
#include <array>
#include <cmath>

#include "movie/model.h"
#include "movie/paint.h"

namespace movie {

// Fills `ramp` from the gradient's stops after applying `transform` to each stop colour.
// Returns false when there are no stops.
bool BuildRamp(const Gradient& gradient, const ColorTransform& transform,
               std::array<PremultipliedColor, 256>& ramp);

// Position t (0 = ratio 0, 1 = ratio 255) to a ramp index under `spread`.
inline int RampIndex(double t, SpreadMode spread) {
    if (!std::isfinite(t)) t = t > 0 ? 1 : 0;
    switch (spread) {
        case SpreadMode::Repeat:
            t -= std::floor(t);
            break;
        case SpreadMode::Reflect:
            t = std::fmod(std::fabs(t), 2.0);
            if (t > 1) t = 2 - t;
            break;
        case SpreadMode::Pad:
            break;
    }
    return static_cast<int>(std::clamp(t, 0.0, 1.0) * 255 + 0.5);
}

}  // namespace movie

#pragma once
// Gradient colour ramps: 256 entries indexed by ratio, and the spread modes that map a position
// on the gradient axis to an entry.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "movie/model.h"
#include "movie/paint.h"

namespace movie {

// Fills `ramp` from the gradient's stops after applying `transform` to each stop colour.
// Returns false when there are no stops.
bool BuildRamp(const Gradient& gradient, const ColorTransform& transform,
               std::array<PremultipliedColor, 256>& ramp);

// Position t (0 = ratio 0, 1 = ratio 255) to a ramp index under `spread`. In 1/256 steps of
// integer arithmetic: this runs for every gradient pixel.
inline int RampIndex(double t, SpreadMode spread) {
    // Far outside the square every spread mode still lands somewhere in the ramp; clamping
    // first keeps the conversion defined (NaN included, which becomes 0).
    const double clamped = t > -1e9 ? (t < 1e9 ? t : 1e9) : -1e9;
    const int64_t steps = static_cast<int64_t>(std::floor(clamped * 256));
    switch (spread) {
        case SpreadMode::Repeat:
            return static_cast<int>(steps & 255);
        case SpreadMode::Reflect: {
            const int64_t folded = steps & 511;
            return static_cast<int>(folded > 255 ? 511 - folded : folded);
        }
        case SpreadMode::Pad:
            break;
    }
    return static_cast<int>(std::clamp<int64_t>(steps, 0, 255));
}

}  // namespace movie

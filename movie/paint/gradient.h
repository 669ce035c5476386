#pragma once
// Gradient colour ramps: 256 entries indexed by ratio, and the spread modes that map a position
// on the gradient axis to an entry.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "movie/model.h"
#include "movie/paint/paint.h"

namespace movie {

// Fills `ramp` from the gradient's stops after applying `transform` to each stop colour, and
// marks in `jumps` each entry whose step to the next one is a hard edge (stops sharing a ratio)
// that pixels must not blend across. Returns false when there are no stops.
bool BuildRamp(const Gradient& gradient, const ColorTransform& transform,
               std::array<PremultipliedColor, 256>& ramp, std::array<bool, 256>& jumps);

// Where position t (0 = ratio 0, 1 = ratio 255) falls between two ramp entries, with the weight
// of the second in 1/256 steps. Entry k stands for the middle of the k-th 1/256 of the axis, so
// a pixel between two middles blends them: the ramp reads as a smooth line rather than 256 bands
// even where one entry spans several pixels. Blending never crosses the ends of the ramp, so a
// repeating gradient keeps its hard edge where the last colour meets the first.
struct RampSpot {
    int first = 0, second = 0;
    uint32_t weight = 0;  // of `second`, 0..255
};

// The anti-aliased renderer reads the ramp half an entry further back than the pixel-centre
// one: the reference renders of both qualities agree with this.
inline RampSpot LocateOnRamp(double t, SpreadMode spread, bool antiAliased = false) {
    // Far outside the square every spread mode still lands somewhere in the ramp; clamping
    // first keeps the conversion defined (NaN included, which becomes 0).
    const double clamped = t > -1e9 ? (t < 1e9 ? t : 1e9) : -1e9;
    // Floor by truncation: far cheaper per pixel than the library call, and the clamp keeps
    // the value well inside the integer's range.
    const double scaled = clamped * 65536;
    int64_t steps = static_cast<int64_t>(scaled);
    if (scaled < static_cast<double>(steps)) --steps;
    steps -= antiAliased ? 256 : 128;  // 1/256 entries
    switch (spread) {
        case SpreadMode::Repeat:
            steps &= 65535;
            break;
        case SpreadMode::Reflect:
            // The way back runs through the same entry middles mirrored about the far end.
            steps &= 131071;
            if (steps > 65535) steps = 511 * 256 - steps;
            break;
        case SpreadMode::Pad:
            break;
    }
    steps = std::clamp<int64_t>(steps, 0, 255 * 256);
    const int first = static_cast<int>(steps >> 8);
    return {first, std::min(first + 1, 255), static_cast<uint32_t>(steps & 255)};
}

}  // namespace movie

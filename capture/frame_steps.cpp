/*
 * Lists a row's frames, counting in 32 bits so that a 16-bit step cannot overflow.
 */
#include "capture/frame_steps.h"

#include <limits>

namespace capture {

std::vector<int16_t> CapturedFrames(int16_t first, int16_t last, int16_t interval) {
    const int32_t step = int32_t{interval} + 1;
    if (step == 0) return {first};
    std::vector<int16_t> frames;
    constexpr int32_t kLowest = std::numeric_limits<int16_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int16_t>::max();
    // First 1, last 10 and interval 2 make a step of 3: 1, 4, 7, 10.
    for (int32_t n = first; step > 0 ? n <= last : n >= last; n += step) {
        frames.push_back(static_cast<int16_t>(n));
        if (n + step < kLowest || n + step > kHighest) break;
    }
    return frames;
}

}  // namespace capture

#pragma once
// Which frames a row captures: first, first + step, ... up to and including last, the step being
// the interval plus one, in the 16-bit frame numbers of the list.

#include <cstdint>
#include <vector>

namespace capture {

// A negative step walks down to last. A step of 0 (interval -1) would never get anywhere: such a
// row captures its first frame once. A frame past -32768..32767 ends the walk there.
std::vector<int16_t> CapturedFrames(int16_t first, int16_t last, int16_t interval);

}  // namespace capture

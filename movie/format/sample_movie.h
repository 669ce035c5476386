#pragma once
// The suite's own sample movie: a short looping animation made entirely by our writer, so the
// programs can be shown working without any movie from elsewhere.

#include <cstdint>
#include <vector>

namespace movie {

// A compressed movie of 640 x 480 pixels at 24 frames per second.
std::vector<uint8_t> SampleMovie();

}  // namespace movie

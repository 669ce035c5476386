#pragma once
// The fixed part at the head of a movie file and the bytes of its tags, decompressed.

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "movie/model.h"
#include "movie/format/parse.h"

namespace movie {

struct MovieBody {
    varnex::Result result;
    std::vector<uint8_t> inflated;  // holds the data when the file is compressed
    std::span<const uint8_t> tags;  // the tag stream, cut at the header's file length
};

// Fills the header fields of `movie` (version, compression, length, stage, rate, frame count).
MovieBody ReadMovieHeader(std::span<const uint8_t> file, const ParseLimits& limits, Movie& movie);

}  // namespace movie

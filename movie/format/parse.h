#pragma once
// Reading a movie file into the immutable model. Hostile input is expected: every length and
// count is checked against what remains and against the limits below, a file cut short keeps
// the complete tags before the cut, and a file that cannot be read at all fails with a reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/result.h"
#include "movie/model.h"

namespace movie {

struct ParsedMovie {
    varnex::Result result;
    std::shared_ptr<const Movie> movie;  // set only when result is ok
};

// Bounds on what one movie may make the parser allocate.
struct ParseLimits {
    size_t maxFileBytes = size_t{256} << 20;  // uncompressed length, header included
    size_t maxEdges = 4'000'000;              // all shapes together
    size_t maxStyles = 1'000'000;             // fill, line and gradient-stop records together
    size_t maxFrames = 1'000'000;             // all timelines together
    size_t maxDisplayTags = 1'000'000;        // place and remove tags, all timelines
    size_t maxActions = 1'000'000;  // action blocks (DoAction, DoInitAction)
    size_t maxLabels = 1'000'000;
    // What all of the above may take together in memory, counted by the size of each record.
    size_t maxModelBytes = size_t{512} << 20;
    // Decoded bitmaps, all together, at four bytes a pixel; bitmaps past it are not decoded.
    size_t maxBitmapBytes = size_t{512} << 20;
    int maxBitmapSide = 8192;  // pixels; a bitmap wider or taller is not decoded
    // Decoded event sounds, all together, at two bytes a sample; sounds past it are not decoded.
    // Soundtracks are decoded as they play and do not count.
    size_t maxSoundBytes = size_t{256} << 20;
};

ParsedMovie ParseMovie(std::span<const uint8_t> bytes, const ParseLimits& limits = {});
ParsedMovie ParseMovieFile(const std::wstring& path, const ParseLimits& limits = {});

}  // namespace movie

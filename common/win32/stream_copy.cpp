#include <cstdio>

#include "common/file_stream.h"

namespace varnex {

// Windows has no call that appends part of one open file to another, so the caller's buffer
// does the copying.
bool CopyBetweenStreams(std::FILE*, std::FILE*, uint64_t, uint64_t& copied) {
    copied = 0;
    return true;
}

}  // namespace varnex

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_stream.h"

namespace varnex {

bool CopyBetweenStreams(std::FILE* from, std::FILE* to, uint64_t count, uint64_t& copied) {
    copied = 0;
    // The kernel copies between the files' pages directly, at explicit offsets, so neither
    // stream's own idea of its position is disturbed until both are moved past the copy.
    if (std::fflush(to) != 0) return false;
    const int64_t fromAt = TellStream(from);
    const int64_t toAt = TellStream(to);
    if (fromAt < 0 || toAt < 0) return true;
    off_t in = static_cast<off_t>(fromAt);
    off_t out = static_cast<off_t>(toAt);
    constexpr uint64_t kMostPerCall = uint64_t{1} << 30;
    while (copied < count) {
        const auto want =
            static_cast<size_t>(count - copied < kMostPerCall ? count - copied : kMostPerCall);
        const ssize_t done = copy_file_range(fileno(from), &in, fileno(to), &out, want, 0);
        // Not possible here (another file system, an old kernel, a special file) or the source
        // ended early: the caller copies the rest itself and notices a short source.
        if (done <= 0) break;
        copied += static_cast<uint64_t>(done);
    }
    if (copied == 0) return true;
    return SeekStream(from, fromAt + static_cast<int64_t>(copied)) &&
           SeekStream(to, toAt + static_cast<int64_t>(copied));
}

}  // namespace varnex

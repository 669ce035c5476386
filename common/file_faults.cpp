/*
 * Swaps one process-wide atomic pointer and asks its layer, if any, for a verdict; a replaced
 * layer is returned, never deleted.
 */
#include "common/file_faults.h"

#include <atomic>

namespace varnex {

namespace {

std::atomic<FileFaults*> placed{nullptr};

}  // namespace

FileFaults* PlaceFileFaults(FileFaults* faults) {
    return placed.exchange(faults);
}

int FaultBefore(FileStep step, const std::wstring& path) {
    FileFaults* faults = placed.load(std::memory_order_acquire);
    return faults ? faults->Before(step, path) : 0;
}

}  // namespace varnex

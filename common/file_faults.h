#pragma once
// A place beneath every file step of this process where a test can make the system refuse the
// step, as a full disk, a failing device or a file taken away would. No program places a layer
// here; the steps then cost one check each.

#include <string>

namespace varnex {

enum class FileStep {
    Open,  // opening a file, for reading or writing
    Read,
    Write,  // bytes handed to the system, copied ones included
    Flush,  // the last buffered bytes of a written file
    Move,   // a finished temporary moved over its target
    Remove,
    CreateFolder,
};

class FileFaults {
  public:
    virtual ~FileFaults() = default;
    // 0 lets the step go on; otherwise the error number the system gives when it refuses it.
    virtual int Before(FileStep step, const std::wstring& path) = 0;
};

// Places `faults` (none when null) and returns the layer it replaces.
FileFaults* PlaceFileFaults(FileFaults* faults);

// The error number the placed layer gives for this step, 0 when it lets it go on.
int FaultBefore(FileStep step, const std::wstring& path);

}  // namespace varnex

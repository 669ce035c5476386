#pragma once
// Where the Flash control's sound goes. An output owns a device and feeds it from a thread of
// its own, asking for each block of samples as the device finishes one: the movie's mixer is
// pulled, never pushed, so the sound keeps time by the device's clock whatever the window does.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace controls {

class AudioOutput {
  public:
    // Fills its span with the next 44.1 kHz 16-bit stereo frames (left, right, ...). Called on
    // the output's thread.
    using Pull = std::function<void(std::span<int16_t> stereo)>;

    virtual ~AudioOutput() = default;
    // Opens the device and starts pulling. False when there is no device to open (none
    // installed, one taken by another program): the movie then plays silent.
    virtual bool Start(Pull pull) = 0;
    // Silences the device at once and closes it; no pull runs after it returns.
    virtual void Stop() = 0;
};

// Makes the platform's output for a control, or null where there is none.
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

}  // namespace controls

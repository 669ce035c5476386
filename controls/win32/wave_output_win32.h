#pragma once
// The Flash control's sound through the waveform-audio output: a few short buffers kept queued
// on the default device by a thread of its own, which refills each as the device hands it back.
// The window's thread never waits on the device.

#include <memory>

#include "controls/audio_output.h"

namespace controls {

// The latency is what the queued buffers hold: kWaveBuffers of kWaveBufferMs each.
inline constexpr int kWaveBuffers = 4;
inline constexpr int kWaveBufferMs = 30;

std::unique_ptr<AudioOutput> MakeWaveOutput();

}  // namespace controls

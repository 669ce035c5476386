#pragma once
// The decoders of the sound data a movie carries: uncompressed PCM and ADPCM are ours, MP3 goes
// through the platform's decoder (mp3_decoder.h). Every decoder stops at `maxFrames` sample
// frames, whatever the data claims, so that a file cannot make it allocate without bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "movie/sound/sound_model.h"

namespace movie {

// Uncompressed data: 8-bit samples are unsigned, 16-bit ones little-endian (the native-endian
// code was written by machines that were little-endian, and is read as such). Appends to `out`
// the whole frames the data holds, channels interleaved.
void DecodePcm(const SoundFormat& format, std::span<const uint8_t> data, size_t maxFrames,
               std::vector<int16_t>& out);

// ADPCM data: a two-bit code size, then packets of 4096 frames (the last one shorter), each
// starting with the first sample and the step index of each channel. Appends the frames decoded
// before the data runs out; false when the data does not even hold its code size.
bool DecodeAdpcm(std::span<const uint8_t> data, int channels, size_t maxFrames,
                 std::vector<int16_t>& out);

// The MP3 data of a DefineSound (its seek samples already read) decoded to stereo at its own
// rate, `seekSamples` frames skipped from the start. Null when nothing could be decoded.
std::shared_ptr<const SoundSamples> DecodeMp3Sound(std::span<const uint8_t> data, int seekSamples,
                                                   size_t maxFrames);

}  // namespace movie

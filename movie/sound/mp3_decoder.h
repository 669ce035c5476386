#pragma once
// MP3 data decoded by the platform's decoder: libmpg123 on Linux, the Audio Compression
// Manager's MPEG Layer-3 codec on Windows. One implementation is built per platform; the engine
// sees only this. Data is handed over as it comes (a soundtrack a block a frame) and decoded as
// far as it goes; frames of garbage are passed over.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace movie {

class Mp3Decoder {
  public:
    virtual ~Mp3Decoder() = default;
    virtual void Feed(std::span<const uint8_t> data) = 0;
    // Appends to `out` the stereo frames (left, right) decoded from the data fed so far, at most
    // `maxFrames` of them; what is left stays for the next call.
    virtual void Decode(std::vector<int16_t>& out, size_t maxFrames) = 0;
    // The rate of the frames decoded last; 0 before the first.
    virtual uint32_t Rate() const = 0;
};

// Null when the platform offers no decoder.
std::unique_ptr<Mp3Decoder> NewMp3Decoder();

}  // namespace movie

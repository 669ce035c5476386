#pragma once
// The sounds a movie carries, as read from its tags: sounds in the dictionary (DefineSound),
// the sounds a frame starts or stops (StartSound, StartSound2), a timeline's soundtrack
// (SoundStreamHead and the SoundStreamBlock of each frame) and a button's transition sounds.
// Event sounds are decoded when read, within a budget; soundtracks are kept as read and decoded
// as they play.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace movie {

// The format's SoundFormat codes.
enum class SoundCodec : uint8_t {
    PcmNative = 0,  // uncompressed, in the byte order of the machine that wrote it
    Adpcm = 1,
    Mp3 = 2,
    PcmLittle = 3,  // uncompressed, little-endian
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
    Speex = 11,
};

// The rate, size and channels a format field gives.
struct SoundFormat {
    uint8_t codecCode = 0;  // as in the file, which may name no codec at all
    uint32_t rate = 5512;   // samples a second: 5512, 11025, 22050 or 44100
    bool sixteenBit = true;
    bool stereo = false;

    int Channels() const { return stereo ? 2 : 1; }
};

std::string CodecName(uint8_t codecCode);
// The rate of a two-bit rate field.
uint32_t RateOfCode(uint8_t rateCode);

// Decoded samples: signed 16-bit, channels interleaved, at the sound's own rate.
struct SoundSamples {
    uint32_t rate = 44100;
    int channels = 1;
    std::vector<int16_t> data;

    size_t Frames() const {
        return channels == 0 ? 0 : data.size() / static_cast<size_t>(channels);
    }
};

struct Sound {
    uint16_t id = 0;
    SoundFormat format;
    uint32_t claimedSamples = 0;  // SoundSampleCount; files may claim anything
    uint32_t dataBytes = 0;       // bytes of sound data in the tag
    int16_t mp3SeekSamples = 0;   // MP3 only: samples of the first frame to skip
    // Null when the codec is not one we decode, the data was damaged beyond the first sample,
    // or the budget for decoded sounds was spent.
    std::shared_ptr<const SoundSamples> samples;
};

// One envelope point: where (in samples at 44.1 kHz from the start) and how loud each side is,
// 0..32768.
struct EnvelopePoint {
    uint32_t position44 = 0;
    uint16_t left = 32768;
    uint16_t right = 32768;
};

// SOUNDINFO.
struct SoundInfo {
    bool syncStop = false;
    bool syncNoMultiple = false;
    std::optional<uint32_t> inPoint;   // samples at 44.1 kHz skipped from the start
    std::optional<uint32_t> outPoint;  // samples at 44.1 kHz from the start where it ends
    uint16_t loops = 1;                // times the sound plays; 0 plays it once
    std::vector<EnvelopePoint> envelope;
};

// StartSound names a sound by id; StartSound2 by class name, which only a newer player's
// classes resolve, so it is kept and never played.
struct SoundStart {
    uint16_t soundId = 0;
    std::string className;
    SoundInfo info;
};

// A timeline's soundtrack, as its SoundStreamHead (or SoundStreamHead2) gives it.
struct SoundStreamHead {
    SoundFormat playback;  // what the head suggests the player mix at; informative
    SoundFormat stream;
    uint16_t samplesPerBlock = 0;  // the average count of the blocks that follow
    int16_t latencySeek = 0;       // MP3 only
};

// The soundtrack's data for one frame: the head in effect when the block was read, and the
// block's data (for MP3, its sample count and seek come first and are split off here).
struct SoundStreamBlock {
    std::shared_ptr<const SoundStreamHead> head;
    uint16_t mp3Samples = 0;
    int16_t mp3Seek = 0;
    std::shared_ptr<const std::vector<uint8_t>> data;
};

// What one frame does with sound.
struct FrameSounds {
    std::vector<SoundStart> starts;  // in file order
    std::optional<SoundStreamBlock> block;
};

// DefineButtonSound: the sound of each transition, index 0 over-up to idle, 1 idle to over-up,
// 2 over-up to over-down, 3 over-down to over-up; a sound id of 0 plays nothing.
struct ButtonSounds {
    SoundStart transitions[4];
};

}  // namespace movie

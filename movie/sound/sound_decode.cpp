/*
 * Turns PCM, ADPCM and MP3 data into interleaved signed 16-bit samples. The PCM and ADPCM decoders
 * append to the caller's vector and leave rate and channel count to the caller, while the MP3 one
 * builds a complete SoundSamples through an Mp3Decoder of its own. Each works out its frame limit
 * before producing output, and nothing is kept from one call to the next.
 */
#include "movie/sound/sound_decode.h"

#include <algorithm>
#include <array>

#include "movie/format/bit_reader.h"
#include "movie/sound/mp3_decoder.h"

namespace movie {

void DecodePcm(const SoundFormat& format, std::span<const uint8_t> data, size_t maxFrames,
               std::vector<int16_t>& out) {
    const size_t channels = static_cast<size_t>(format.Channels());
    const size_t frameBytes = channels * (format.sixteenBit ? 2 : 1);
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 2 frames and leave 2 bytes unread.
    const size_t frames = std::min(data.size() / frameBytes, maxFrames);
    out.reserve(out.size() + frames * channels);
    const uint8_t* p = data.data();
    for (size_t i = 0; i < frames * channels; ++i) {
        if (format.sixteenBit) {
            out.push_back(static_cast<int16_t>(p[0] | (p[1] << 8)));
            p += 2;
        } else {
            // Eight-bit samples are unsigned, silence at 128.
            out.push_back(static_cast<int16_t>((*p - 128) * 256));
            ++p;
        }
    }
}

namespace {

constexpr std::array<int, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// How the step index moves after a code, by the code's magnitude bits, for 2 to 5 bits a code.
constexpr int kIndex2[] = {-1, 2};
constexpr int kIndex3[] = {-1, -1, 2, 4};
// Indexed by the code without its sign bit, so a table for n bits has 2^(n-1) entries. Small
// magnitudes shrink the step and large ones grow it.
constexpr int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};

struct AdpcmChannel {
    int sample = 0;
    int index = 0;

    // Moves the sample by a signed difference, then adapts the step for the next code. With 4
    // bits, index 0 (step 7) and code 5, diff starts at 7 >> 3 = 0, bit 4 adds 7 and bit 1 adds 7
    // >> 2 = 1: the sample rises by 8 and the index moves to 4.
    void Step(uint32_t code, unsigned bits, const int* indexTable) {
        const int step = kStepSizes[static_cast<size_t>(index)];
        const uint32_t signBit = 1u << (bits - 1);
        // The magnitude bits add halving fractions of the step, and half the last one besides.
        int diff = step >> (bits - 1);
        for (unsigned b = 0; b + 1 < bits; ++b)
            if (code & (signBit >> (b + 1))) diff += step >> b;
        sample += (code & signBit) ? -diff : diff;
        sample = std::clamp(sample, -32768, 32767);
        // The clamp keeps the index inside the 89 entries of kStepSizes, which the next call reads
        // unchecked.
        index = std::clamp(index + indexTable[code & (signBit - 1)], 0, 88);
    }
};

}  // namespace

bool DecodeAdpcm(std::span<const uint8_t> data, int channels, size_t maxFrames,
                 std::vector<int16_t>& out) {
    if (channels < 1 || channels > 2) return false;
    BitReader r(data);
    const unsigned bits = r.UB(2) + 2;
    // Empty data ends here, which also keeps the subtraction of 2 from the bit count below from
    // wrapping.
    if (r.Failed()) return false;
    const int* const tables[] = {kIndex2, kIndex3, kIndex4, kIndex5};
    const int* indexTable = tables[bits - 2];
    // Whole packets need this many bits each; the frames a shorter one holds follow from its
    // length, so nothing is reserved past what the data can give.
    const size_t headerBits = 22 * static_cast<size_t>(channels);
    const size_t frameBits = bits * static_cast<size_t>(channels);
    const size_t bitsLeft = (data.size() * 8) - 2;
    // The header itself supplies the first frame of a packet, so only 4095 of its 4096 frames are
    // coded.
    const size_t packetBits = headerBits + 4095 * frameBits;
    const size_t fullPackets = bitsLeft / packetBits;
    // For 100 bytes of 4-bit mono, 798 bits are left and a packet takes 16402. The tail then holds
    // 1 + (798 - 22) / 4 = 195 frames.
    const size_t tail = bitsLeft % packetBits;
    size_t possible =
        fullPackets * 4096 + (tail >= headerBits ? 1 + (tail - headerBits) / frameBits : 0);
    possible = std::min(possible, maxFrames);
    out.reserve(out.size() + possible * static_cast<size_t>(channels));
    size_t frames = 0;
    AdpcmChannel state[2];
    while (frames < possible) {
        for (int c = 0; c < channels; ++c) {
            // Each packet header replaces the channel's state outright, so an error in one packet
            // does not reach the next.
            state[c].sample = r.SB(16);
            state[c].index = static_cast<int>(r.UB(6));
            // Indexes past the table's end come only from damaged data; the last step stands.
            state[c].index = std::min(state[c].index, 88);
            out.push_back(static_cast<int16_t>(state[c].sample));
        }
        ++frames;
        // `possible` was derived from the bit count, so stopping at it also keeps the reader
        // within the data.
        for (int i = 0; i < 4095 && frames < possible; ++i, ++frames) {
            for (int c = 0; c < channels; ++c) {
                state[c].Step(r.UB(bits), bits, indexTable);
                out.push_back(static_cast<int16_t>(state[c].sample));
            }
        }
    }
    return true;
}

std::shared_ptr<const SoundSamples> DecodeMp3Sound(std::span<const uint8_t> data, int seekSamples,
                                                   size_t maxFrames) {
    std::unique_ptr<Mp3Decoder> decoder = NewMp3Decoder();
    if (!decoder) return nullptr;
    auto samples = std::make_shared<SoundSamples>();
    samples->channels = 2;
    const size_t skip = static_cast<size_t>(std::max(seekSamples, 0));
    decoder->Feed(data);
    // The frames to be skipped are decoded on top of maxFrames, so that dropping them still leaves
    // up to maxFrames. Where that sum would overflow, maxFrames alone is the limit.
    decoder->Decode(samples->data, maxFrames > SIZE_MAX - skip ? maxFrames : maxFrames + skip);
    if (samples->data.empty() || decoder->Rate() == 0) return nullptr;
    // Counted in samples, two a frame, and capped so that a seek beyond the end cannot erase past
    // the data.
    const size_t drop = std::min(samples->data.size(), skip * 2);
    samples->data.erase(samples->data.begin(),
                        samples->data.begin() + static_cast<ptrdiff_t>(drop));
    samples->data.resize(std::min(samples->data.size(), maxFrames * 2));
    samples->data.shrink_to_fit();
    samples->rate = decoder->Rate();
    return samples;
}

}  // namespace movie

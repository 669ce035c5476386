#pragma once
// Sound for the sound tests: samples made up here, written into movies by our writer, and an
// ADPCM encoder that writes the format's bit layout from the same step tables.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"
#include "movie/sound/sound_model.h"

namespace sound_test {

inline std::vector<uint8_t> Le16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s & 0xff));
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xff));
    }
    return out;
}

inline std::vector<int16_t> Sine(size_t frames, double hz, double rate, double amplitude) {
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return out;
}

inline std::shared_ptr<const movie::Movie> Parse(const std::vector<uint8_t>& file,
                                                 const movie::ParseLimits& limits = {}) {
    movie::ParsedMovie parsed = movie::ParseMovie(file, limits);
    return parsed.movie;
}

// A movie of one frame defining sound 1 with `data` as it is.
inline std::vector<uint8_t> OneSoundMovie(uint8_t codec, uint8_t rateCode, bool sixteen,
                                          bool stereo, uint32_t claimed,
                                          const std::vector<uint8_t>& data) {
    movie::SwfWriter w;
    w.DefineSound(1, codec, rateCode, sixteen, stereo, claimed, data).ShowFrame();
    return w.Finish();
}

// Writes bits most significant first, as the format reads them.
class Bits {
  public:
    void Put(uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    std::vector<uint8_t> bytes_;

  private:
    unsigned used_ = 0;
};

// An ADPCM encoder: for each sample, the code whose reconstruction lands nearest, so the
// decoder's output must equal `reconstructed` exactly. Written from the step and index tables
// alone (the reconstruction sums the step's halving fractions set in the code).
struct AdpcmEncoded {
    std::vector<uint8_t> data;
    std::vector<int16_t> reconstructed;  // interleaved as the input
};

inline AdpcmEncoded EncodeAdpcm(const std::vector<int16_t>& interleaved, int channels,
                                unsigned bits) {
    static const int steps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const std::vector<std::vector<int>> indexes = {
        {-1, 2},
        {-1, -1, 2, 4},
        {-1, -1, -1, -1, 2, 4, 6, 8},
        {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    const auto& index = indexes[bits - 2];
    AdpcmEncoded out;
    Bits w;
    w.Put(bits - 2, 2);
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    int predicted[2] = {0, 0}, stepIndex[2] = {0, 0};
    const uint32_t magnitudes = 1u << (bits - 1);
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const int target = interleaved[f * channels + c];
            if (f % 4096 == 0) {
                predicted[c] = target;
                stepIndex[c] = 20 + c;  // any start index: the packet carries it
                w.Put(static_cast<uint16_t>(target), 16);
                w.Put(static_cast<uint32_t>(stepIndex[c]), 6);
                out.reconstructed.push_back(static_cast<int16_t>(target));
                continue;
            }
            const int step = steps[stepIndex[c]];
            int best = 0, bestValue = 0;
            long bestError = -1;
            for (uint32_t code = 0; code < magnitudes * 2; ++code) {
                int diff = step >> (bits - 1);
                for (unsigned b = 0; b + 1 < bits; ++b)
                    if (code & (magnitudes >> (b + 1))) diff += step >> b;
                int value = predicted[c] + ((code & magnitudes) ? -diff : diff);
                value = std::clamp(value, -32768, 32767);
                const long error = std::labs(static_cast<long>(value) - target);
                if (bestError < 0 || error < bestError) {
                    bestError = error;
                    best = static_cast<int>(code);
                    bestValue = value;
                }
            }
            w.Put(static_cast<uint32_t>(best), bits);
            predicted[c] = bestValue;
            stepIndex[c] = std::clamp(stepIndex[c] + index[best & (magnitudes - 1)], 0, 88);
            out.reconstructed.push_back(static_cast<int16_t>(bestValue));
        }
    }
    out.data = std::move(w.bytes_);
    return out;
}

}  // namespace sound_test

// MP3 decoding through the Audio Compression Manager's MPEG Layer-3 codec, which every Windows
// carries. The codec is opened for the rate and channels of the first frame found; data is
// handed to it a run of whole frames at a time, and bytes that are not a frame of that kind are
// passed over.

#include <windows.h>
// The build leaves the multimedia declarations out of windows.h; the codec manager needs them.
#include <mmreg.h>
#include <mmsystem.h>
#include <msacm.h>

#include <algorithm>
#include <array>
#include <optional>

#include "movie/sound/mp3_decoder.h"

namespace movie {

namespace {

struct FrameHeader {
    uint32_t rate = 0;
    int channels = 0;
    size_t bytes = 0;
};

// The MPEG audio layer III frame header at `p` (four bytes), or nothing.
std::optional<FrameHeader> ReadHeader(const uint8_t* p) {
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (p[1] >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> kBitratesV1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                        112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kBitratesV2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                        64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<uint32_t, 3> kRatesV1 = {44100, 48000, 32000};
    FrameHeader header;
    const uint32_t divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    header.rate = kRatesV1[static_cast<size_t>(rateIndex)] / divisor;
    header.channels = (p[3] >> 6) == 3 ? 1 : 2;
    const int kbps = (version == 3 ? kBitratesV1 : kBitratesV2)[static_cast<size_t>(bitrateIndex)];
    const size_t padding = (p[2] >> 1) & 1;
    header.bytes =
        (version == 3 ? 144000u : 72000u) * static_cast<size_t>(kbps) / header.rate + padding;
    return header;
}

class AcmDecoder final : public Mp3Decoder {
  public:
    AcmDecoder() = default;
    ~AcmDecoder() override {
        if (stream_ != nullptr) acmStreamClose(stream_, 0);
    }
    AcmDecoder(const AcmDecoder&) = delete;
    AcmDecoder& operator=(const AcmDecoder&) = delete;

    void Feed(std::span<const uint8_t> data) override {
        // Data that the codec refuses is dropped rather than kept growing.
        if (failed_) return;
        pending_.insert(pending_.end(), data.begin(), data.end());
    }

    void Decode(std::vector<int16_t>& out, size_t maxFrames) override {
        size_t frames = TakeCarry(out, maxFrames);
        while (!failed_ && frames < maxFrames) {
            std::vector<uint8_t> run = TakeFrames();
            if (run.empty()) break;
            std::vector<int16_t> pcm = Convert(run);
            for (size_t i = 0; i < pcm.size() / static_cast<size_t>(channels_); ++i) {
                const int16_t left = pcm[i * static_cast<size_t>(channels_)];
                const int16_t right = channels_ == 2 ? pcm[i * 2 + 1] : left;
                std::vector<int16_t>& into = frames < maxFrames ? out : carry_;
                into.push_back(left);
                into.push_back(right);
                if (frames < maxFrames) ++frames;
            }
        }
    }

    uint32_t Rate() const override { return rate_; }

  private:
    size_t TakeCarry(std::vector<int16_t>& out, size_t maxFrames) {
        const size_t frames = std::min(carry_.size() / 2, maxFrames);
        out.insert(out.end(), carry_.begin(), carry_.begin() + static_cast<ptrdiff_t>(frames * 2));
        carry_.erase(carry_.begin(), carry_.begin() + static_cast<ptrdiff_t>(frames * 2));
        return frames;
    }

    // Whole frames from the data fed, up to a few dozen; garbage before them is dropped. Opens
    // the codec at the first frame.
    std::vector<uint8_t> TakeFrames() {
        std::vector<uint8_t> run;
        size_t at = 0;
        int count = 0;
        while (count < 32 && at + 4 <= pending_.size()) {
            std::optional<FrameHeader> header = ReadHeader(&pending_[at]);
            if (header && stream_ == nullptr && !Open(*header)) return {};
            if (!header || header->rate != rate_ || header->channels != channels_) {
                ++at;
                continue;
            }
            if (at + header->bytes > pending_.size()) break;
            run.insert(run.end(), pending_.begin() + static_cast<ptrdiff_t>(at),
                       pending_.begin() + static_cast<ptrdiff_t>(at + header->bytes));
            at += header->bytes;
            ++count;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(at));
        return run;
    }

    bool Open(const FrameHeader& header) {
        MPEGLAYER3WAVEFORMAT source{};
        source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        source.wfx.nChannels = static_cast<WORD>(header.channels);
        source.wfx.nSamplesPerSec = header.rate;
        source.wfx.nAvgBytesPerSec = 128000 / 8;
        source.wfx.nBlockAlign = 1;
        source.wfx.wBitsPerSample = 0;
        source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        source.wID = MPEGLAYER3_ID_MPEG;
        source.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
        source.nBlockSize = static_cast<WORD>(header.bytes);
        source.nFramesPerBlock = 1;
        source.nCodecDelay = 0;
        WAVEFORMATEX target{};
        target.wFormatTag = WAVE_FORMAT_PCM;
        target.nChannels = static_cast<WORD>(header.channels);
        target.nSamplesPerSec = header.rate;
        target.wBitsPerSample = 16;
        target.nBlockAlign = static_cast<WORD>(2 * header.channels);
        target.nAvgBytesPerSec = header.rate * target.nBlockAlign;
        if (acmStreamOpen(&stream_, nullptr, &source.wfx, &target, nullptr, 0, 0,
                          ACM_STREAMOPENF_NONREALTIME) != 0) {
            stream_ = nullptr;
            failed_ = true;
            pending_.clear();
            return false;
        }
        rate_ = header.rate;
        channels_ = header.channels;
        return true;
    }

    std::vector<int16_t> Convert(std::vector<uint8_t>& run) {
        // A layer III frame holds at most 1152 samples a channel; twice that leaves room for
        // what the codec held back from the run before.
        std::vector<int16_t> pcm(static_cast<size_t>(channels_) * 1152 * 2 * 33);
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = run.data();
        header.cbSrcLength = static_cast<DWORD>(run.size());
        header.pbDst = reinterpret_cast<LPBYTE>(pcm.data());
        header.cbDstLength = static_cast<DWORD>(pcm.size() * sizeof(int16_t));
        if (acmStreamPrepareHeader(stream_, &header, 0) != 0) {
            failed_ = true;
            return {};
        }
        const MMRESULT result = acmStreamConvert(stream_, &header, ACM_STREAMCONVERTF_BLOCKALIGN);
        const DWORD used = header.cbDstLengthUsed;
        acmStreamUnprepareHeader(stream_, &header, 0);
        if (result != 0) {
            failed_ = true;
            return {};
        }
        pcm.resize(used / sizeof(int16_t));
        return pcm;
    }

    HACMSTREAM stream_ = nullptr;
    uint32_t rate_ = 0;
    int channels_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> pending_;
    std::vector<int16_t> carry_;
};

}  // namespace

std::unique_ptr<Mp3Decoder> NewMp3Decoder() {
    return std::make_unique<AcmDecoder>();
}

}  // namespace movie

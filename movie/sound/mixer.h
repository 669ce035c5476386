#pragma once
// Mixes what plays into blocks of 44.1 kHz 16-bit stereo, handed out on request: event sounds
// (decoded whole, played with their loops, envelope and in and out points) and the soundtracks
// of timelines (fed a frame's block at a time). Knows no device: whoever plays or stores the
// blocks asks for them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "movie/sound/sound_model.h"

namespace movie {

inline constexpr uint32_t kMixRate = 44100;

// The exact rate of a sound's rate field: the lowest is 5512.5 Hz, stored as 5512.
double ExactRate(uint32_t rate);

class Mixer {
  public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Sounds playing at once; starting one more ends the oldest, so that a movie starting a
    // sound every frame cannot pile them up without bound.
    static constexpr size_t kMaxVoices = 32;

    // Starts `samples` (the sound `soundId`) with `info`'s loops, in and out points and envelope;
    // `owner` ties it to whoever started it (0: the timeline). Returns the voice's handle, 0 when
    // nothing plays (no samples, or an in point past the end).
    uint64_t Play(std::shared_ptr<const SoundSamples> samples, uint16_t soundId,
                  const SoundInfo& info, uint64_t owner = 0);
    bool Playing(uint16_t soundId) const;
    void StopSound(uint16_t soundId);
    void StopOwner(uint64_t owner);
    void StopVoice(uint64_t handle);
    // Every event sound and every soundtrack's queued data.
    void StopAll();
    // Gains of a voice's left and right output (each side's level from a volume and a pan).
    void SetGains(uint64_t handle, double left, double right);
    // Output frames a voice has played, or nothing once it ended.
    std::optional<uint64_t> PlayedFrames(uint64_t handle) const;
    size_t VoiceCount() const { return voices_.size(); }

    // A timeline's soundtrack: stereo frames at `rate` queued after what it holds (a different
    // rate drops what was queued).
    void StreamAppend(uint64_t timeline, uint32_t rate, std::span<const int16_t> stereo);
    // Ends a soundtrack, dropping what was queued.
    void StreamStop(uint64_t timeline);
    // Output frames a soundtrack still playing could not be fed since the last call: how far its
    // timeline has fallen behind the sound.
    uint64_t TakeStarved(uint64_t timeline);

    // Fills `out` (left, right, left, right...) with the next out.size() / 2 frames.
    void Mix(std::span<int16_t> out);
    // Handles of the voices that played to their end since the last call.
    std::vector<uint64_t> TakeFinished();

  private:
    struct Voice;
    struct Stream;
    bool MixVoice(Voice& voice, std::span<int32_t> sum);

    std::vector<std::unique_ptr<Voice>> voices_;  // oldest first
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<uint64_t> finished_;
    std::vector<int32_t> sum_;
    uint64_t nextHandle_ = 1;
};

}  // namespace movie

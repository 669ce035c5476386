#pragma once
// Mixes what plays into blocks of 44.1 kHz 16-bit stereo, handed out on request: event sounds
// (decoded whole, played with their loops, envelope and in and out points) and the soundtracks
// of timelines (fed a frame's block at a time). Knows no device: whoever plays or stores the
// blocks asks for them, from a thread of its own if it likes; every call takes the mixer's lock,
// held by Mix only for the block it fills.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "movie/sound/sound_model.h"

namespace movie {

inline constexpr uint32_t kMixRate = 44100;

// The exact rate of a sound's rate field: the lowest is 5512.5 Hz, stored as 5512.
double ExactRate(uint32_t rate);

// How the sounds of one owner reach the two sides: a volume and the share of each input side
// in each output side (ll: left into left, lr: left into right ...), all in percent.
struct SoundTransform {
    double volume = 100;
    double ll = 100, lr = 0, rl = 0, rr = 100;
};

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
    // Ends the voices of sound `soundId`, only those of `owner` when one is named.
    void StopSound(uint16_t soundId, std::optional<uint64_t> owner = std::nullopt);
    void StopOwner(uint64_t owner);
    void StopVoice(uint64_t handle);
    // Every event sound and every soundtrack's queued data.
    void StopAll();
    // What scripts set for the sounds of `owner` (a timeline's id); owner 0 stands for the whole
    // movie and applies to every sound on top of its own owner's.
    void SetTransform(uint64_t owner, const SoundTransform& transform);
    SoundTransform TransformOf(uint64_t owner) const;
    // Output frames a voice has played, or nothing once it ended.
    std::optional<uint64_t> PlayedFrames(uint64_t handle) const;
    // Where a voice is in its sound, in milliseconds from the sound's start; nothing once it
    // ended.
    std::optional<double> PositionMs(uint64_t handle) const;
    size_t VoiceCount() const {
        std::lock_guard lock(mutex_);
        return voices_.size();
    }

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
    bool MixVoice(Voice& voice, const SoundTransform& gains, std::span<int32_t> sum);
    // The owner's transform on top of the whole movie's, as one set of gains (0..1).
    SoundTransform GainsOf(uint64_t owner) const;

    mutable std::mutex mutex_;
    std::map<uint64_t, SoundTransform> transforms_;
    std::vector<std::unique_ptr<Voice>> voices_;  // oldest first
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<uint64_t> finished_;
    std::vector<int32_t> sum_;
    uint64_t nextHandle_ = 1;
};

}  // namespace movie

#pragma once
// The sound of one running movie: starts and stops the event sounds its frames name and feeds
// each timeline's soundtrack to the mixer a frame's block at a time, as the timelines show their
// frames. A soundtrack plays while its timeline plays on from frame to frame; a jump starts it
// again from the block of the frame jumped to, and a timeline that stops or goes ends it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "movie/model.h"
#include "movie/sound/mixer.h"
#include "movie/sound/mp3_decoder.h"
#include "movie/sound/sound_model.h"
#include "movie/timeline.h"

namespace movie {

// Whether the movie has any sound to make: a sound defined, or a timeline with a soundtrack.
bool MakesSound(const Movie& movie);

class MovieSound final : public FrameListener {
  public:
    explicit MovieSound(const Movie& movie) : movie_(movie) {}

    void FrameShown(TimelineState& state, uint32_t frame, bool jumped) override;
    // After the timelines moved (a tick, a jump, scripts run): the soundtracks of timelines that
    // no longer play, or are gone, end.
    void Settle(TimelineRunner& runner, const TimelineState& root);
    // Plays a sound of the dictionary as a frame's StartSound would; `owner` is the timeline
    // that started it (0: none).
    void Start(const SoundStart& start, uint64_t owner = 0);
    // Plays sound `soundId` of the dictionary for a script; the voice's handle, 0 when nothing
    // plays (no such sound, nothing decoded).
    uint64_t Play(uint16_t soundId, const SoundInfo& info, uint64_t owner);
    // The sound's length in milliseconds as decoded, or nothing.
    std::optional<double> DurationMs(uint16_t soundId) const;
    void StopAll() { mixer_.StopAll(); }
    // A button's sound for one of its transitions (a kCond* bit), when it has one.
    void ButtonTransition(const Button& button, uint16_t condition);

    void Mix(std::span<int16_t> stereo) { mixer_.Mix(stereo); }
    Mixer& Voices() { return mixer_; }

    // Frames by which the main timeline has fallen behind its soundtrack since the last call:
    // the frames it should move on, undrawn, to be in step again. Always 0 without a soundtrack.
    uint32_t TakeFramesBehind(double frameRate);
    // Drops what the main timeline's soundtrack has queued: the frames it is moving on to catch
    // up sounded already, as the silence the device played while it was behind.
    void DropQueued() { mixer_.StreamStop(1); }

  private:
    struct Track {
        std::shared_ptr<const SoundStreamHead> head;
        std::unique_ptr<Mp3Decoder> mp3;
        bool fed = false;  // the last frame shown had a block
    };
    void Feed(uint64_t id, Track& track, const SoundStreamBlock& block, bool restart);

    const Movie& movie_;
    Mixer mixer_;
    std::map<uint64_t, Track> tracks_;  // by the timeline's id
    // Blocks of frames shown while their timeline stood still: a goto that a play follows in
    // the same step (gotoAndPlay as two actions) starts its soundtrack there all the same.
    struct Waiting {
        const SoundStreamBlock* block = nullptr;
        bool jumped = false;
    };
    std::map<uint64_t, Waiting> waiting_;
    uint64_t behind_ = 0;               // starved output frames not yet made up
};

}  // namespace movie

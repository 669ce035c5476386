/*
 * Turns the frames a movie shows into calls on the mixer. FrameShown starts a frame's event sounds
 * and hands its soundtrack block to Feed, which decodes it to 16-bit stereo and queues it; the
 * block of a timeline standing still goes into waiting_ instead. Settle has to follow once the
 * step is over: it feeds the waiting blocks whose timelines now play and ends the tracks of those
 * that do not. tracks_ and the mixer's streams share the timeline's id as key.
 */
#include "movie/sound/movie_sound.h"

#include <algorithm>
#include <vector>

#include "movie/sound/sound_decode.h"

namespace movie {

namespace {

// A soundtrack block longer than this is cut: no frame lasts that long.
constexpr size_t kMaxBlockFrames = kMixRate * 4;

}  // namespace

// A defined sound counts even if nothing starts it. std::get_if gives null for characters that are
// not sprites.
bool MakesSound(const Movie& movie) {
    if (!movie.sounds.empty() || movie.root.soundStream) return true;
    for (const auto& [id, character] : movie.characters)
        if (const auto* sprite = std::get_if<Sprite>(character.get()))
            if (sprite->timeline.soundStream) return true;
    return false;
}

void MovieSound::Start(const SoundStart& start, uint64_t owner) {
    if (!start.className.empty()) return;
    auto found = movie_.sounds.find(start.soundId);
    if (found == movie_.sounds.end()) return;
    // No owner is passed, so this ends the sound whoever started it; the check for a running copy
    // below looks at all owners too.
    if (start.info.syncStop) {
        mixer_.StopSound(start.soundId);
        return;
    }
    if (start.info.syncNoMultiple && mixer_.Playing(start.soundId)) return;
    mixer_.Play(found->second->samples, start.soundId, start.info, owner);
}

// Unlike Start, this looks at neither syncStop nor syncNoMultiple, so a copy already playing does
// not hold it back.
uint64_t MovieSound::Play(uint16_t soundId, const SoundInfo& info, uint64_t owner) {
    auto found = movie_.sounds.find(soundId);
    if (found == movie_.sounds.end()) return 0;
    return mixer_.Play(found->second->samples, soundId, info, owner);
}

std::optional<double> MovieSound::DurationMs(uint16_t soundId) const {
    auto found = movie_.sounds.find(soundId);
    if (found == movie_.sounds.end() || !found->second->samples) return std::nullopt;
    const SoundSamples& samples = *found->second->samples;
    if (samples.rate == 0) return std::nullopt;
    return static_cast<double>(samples.Frames()) * 1000 / ExactRate(samples.rate);
}

void MovieSound::ButtonTransition(const Button& button, uint16_t condition) {
    if (!button.sounds) return;
    // DefineButtonSound's order of transitions.
    static constexpr uint16_t kOrder[] = {kCondOverUpToIdle, kCondIdleToOverUp,
                                          kCondOverUpToOverDown, kCondOverDownToOverUp};
    // The whole value is compared, so a condition with more than one of these bits set matches
    // nothing.
    for (size_t i = 0; i < 4; ++i)
        if (condition == kOrder[i]) Start(button.sounds->transitions[i]);
}

void MovieSound::FrameShown(TimelineState& state, uint32_t frame, bool jumped) {
    const auto& frames = state.timeline->frames;
    if (frame >= frames.size()) return;
    const FrameSounds* sounds = frames[frame].sounds.get();
    if (sounds)
        for (const SoundStart& start : sounds->starts) Start(start, state.id);
    auto track = tracks_.find(state.id);
    // Only the latest frame's block may wait; one from an earlier frame of the same step is out of
    // date.
    waiting_.erase(state.id);
    if (sounds && sounds->block && !state.playing) waiting_[state.id] = {&*sounds->block, jumped};
    const bool hasBlock = sounds && sounds->block && state.playing;
    // Also taken when the timeline stands still. Clearing `fed` makes TakeFramesBehind report 0,
    // and the starved frames counted so far are thrown away.
    if (!hasBlock) {
        // A frame without a block is a pause in the soundtrack, not a reason to catch up; what
        // was queued for the frames a jump left behind is dropped.
        if (track != tracks_.end()) {
            if (jumped) mixer_.StreamStop(state.id);
            track->second.fed = false;
            mixer_.TakeStarved(state.id);
        }
        return;
    }
    const bool fresh = track == tracks_.end();
    if (fresh) track = tracks_.emplace(state.id, Track{}).first;
    Feed(state.id, track->second, *sounds->block, fresh || jumped);
}

void MovieSound::Feed(uint64_t id, Track& track, const SoundStreamBlock& block, bool restart) {
    const SoundFormat& format = block.head->stream;
    // An MP3 decoder carries data from block to block, so a jump or a new head needs a fresh one.
    if (restart || block.head != track.head) {
        // What was queued belongs to the frames left behind.
        mixer_.StreamStop(id);
        track.head = block.head;
        track.mp3.reset();
    }
    track.fed = true;
    std::vector<int16_t> decoded;
    uint32_t rate = format.rate;
    int channels = format.Channels();
    switch (static_cast<SoundCodec>(format.codecCode)) {
        case SoundCodec::PcmNative:
        case SoundCodec::PcmLittle:
            DecodePcm(format, *block.data, kMaxBlockFrames, decoded);
            break;
        case SoundCodec::Adpcm:
            DecodeAdpcm(*block.data, channels, kMaxBlockFrames, decoded);
            break;
        case SoundCodec::Mp3: {
            // Read before the decoder is made: only a decoder's first block is trimmed by mp3Seek,
            // counted in stereo frames, so 500 removes 1000 values.
            const bool starting = !track.mp3;
            if (starting) track.mp3 = NewMp3Decoder();
            if (!track.mp3) return;
            track.mp3->Feed(*block.data);
            track.mp3->Decode(decoded, kMaxBlockFrames);
            // A soundtrack started at this block skips what its seek says belongs to the frames
            // before.
            if (starting && block.mp3Seek > 0)
                decoded.erase(
                    decoded.begin(),
                    decoded.begin() + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(decoded.size()),
                                                          ptrdiff_t{block.mp3Seek} * 2));
            rate = track.mp3->Rate();
            channels = 2;
            break;
        }
        default:
            return;
    }
    // A block may end before its first MP3 frame is whole; the bytes stay in the decoder and sound
    // with a later block.
    if (decoded.empty() || rate == 0) return;
    if (channels == 1) {
        std::vector<int16_t> stereo(decoded.size() * 2);
        for (size_t i = 0; i < decoded.size(); ++i) stereo[i * 2] = stereo[i * 2 + 1] = decoded[i];
        decoded = std::move(stereo);
    }
    mixer_.StreamAppend(id, rate, decoded);
}

void MovieSound::Settle(TimelineRunner& runner, const TimelineState& root) {
    // A frame shown standing still whose timeline plays again before the step ended: its block
    // starts the soundtrack. One that still stands waits for no later play.
    for (const auto& [id, waiting] : waiting_) {
        // The root is passed in, so only other timelines are looked up; null means the timeline is
        // gone.
        const TimelineState* state = id == root.id ? &root : runner.Find(id).timeline;
        if (state == nullptr || !state->playing) continue;
        auto track = tracks_.find(id);
        const bool fresh = track == tracks_.end();
        if (fresh) track = tracks_.emplace(id, Track{}).first;
        Feed(id, track->second, *waiting.block, fresh || waiting.jumped);
    }
    waiting_.clear();
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        const TimelineState* state = it->first == root.id ? &root : runner.Find(it->first).timeline;
        if (state != nullptr && state->playing) {
            ++it;
            continue;
        }
        mixer_.StreamStop(it->first);
        it = tracks_.erase(it);
    }
}

uint32_t MovieSound::TakeFramesBehind(double frameRate) {
    auto track = tracks_.find(1);
    // A pause in the soundtrack also forgives what was owed before.
    if (track == tracks_.end() || !track->second.fed || frameRate <= 0) {
        behind_ = 0;
        return 0;
    }
    behind_ += mixer_.TakeStarved(1);
    const double perFrame = kMixRate / frameRate;
    // At 12 frames a second perFrame is 3675: with 8000 starved, 2 frames are reported, 7350 taken
    // off and 650 kept for the next call. The cap of 1000 keeps the cast in range when the debt is
    // huge.
    const auto frames = static_cast<uint32_t>(std::min(behind_ / perFrame, 1000.0));
    behind_ -= static_cast<uint64_t>(frames * perFrame);
    return frames;
}

}  // namespace movie

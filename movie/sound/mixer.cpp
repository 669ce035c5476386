/*
 * Turns playing sounds into 44.1 kHz stereo: Play adds voices and StreamAppend queues soundtrack
 * data, and Mix later walks both lists, blending neighbouring source frames into a 32-bit sum that
 * is clipped once at the end, so opposite peaks can cancel first. GainsOf and MixVoice take no
 * lock, since Mix already holds the mutex and one thread cannot lock it twice. Ended voices and
 * starved frames pile up until TakeFinished and TakeStarved collect them.
 */
#include "movie/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace movie {

double ExactRate(uint32_t rate) {
    return rate == 5512 ? 5512.5 : static_cast<double>(rate);
}

struct Mixer::Voice {
    uint64_t handle = 0;
    uint64_t owner = 0;
    uint16_t soundId = 0;
    std::shared_ptr<const SoundSamples> samples;
    double step = 1;   // source frames an output frame
    double start = 0;  // source frame where each loop starts (the in point)
    double end = 0;    // source frame where each loop ends (the out point, or the end)
    double pos = 0;
    uint32_t loopsLeft = 1;
    std::vector<EnvelopePoint> envelope;
    // Moves only forward and is not reset when a loop starts, as `played` is not either: one
    // envelope spans all the loops.
    size_t envelopeAt = 0;  // the first point not yet passed
    uint64_t played = 0;    // output frames since the start
};

struct Mixer::Stream {
    uint64_t timeline = 0;
    uint32_t rate = kMixRate;
    double step = 1;
    std::vector<int16_t> queue;  // stereo frames
    double pos = 0;
    uint64_t starved = 0;
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

uint64_t Mixer::Play(std::shared_ptr<const SoundSamples> samples, uint16_t soundId,
                     const SoundInfo& info, uint64_t owner) {
    std::lock_guard lock(mutex_);
    // MixVoice reads one or two channels and takes Frames() - 1 as its last index, which would
    // wrap for an empty sound.
    if (!samples || samples->channels < 1 || samples->channels > 2 || samples->Frames() == 0)
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->step = ExactRate(samples->rate) / kMixRate;
    const auto frames = static_cast<double>(samples->Frames());
    // In and out points count samples at 44.1 kHz, whatever the sound's own rate.
    voice->start = info.inPoint ? std::min(frames, *info.inPoint * voice->step) : 0.0;
    // At 22050 Hz the step is 0.5, so an out point of 44100 becomes source frame 22050, one second
    // in. Points past the end are cut to it.
    voice->end = info.outPoint ? std::min(frames, *info.outPoint * voice->step) : frames;
    if (voice->end <= voice->start) return 0;
    voice->pos = voice->start;
    // At least one pass, since MixVoice counts down before it tests for 0 and an unsigned 0 would
    // wrap.
    voice->loopsLeft = std::max<uint32_t>(info.loops, 1);
    voice->envelope = info.envelope;
    voice->samples = std::move(samples);
    voice->soundId = soundId;
    voice->owner = owner;
    voice->handle = nextHandle_++;
    // A voice pushed out here is not listed by TakeFinished, which knows only those Mix ran to
    // their end.
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
    voices_.push_back(std::move(voice));
    return voices_.back()->handle;
}

bool Mixer::Playing(uint16_t soundId) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const auto& v) { return v->soundId == soundId; });
}

void Mixer::StopSound(uint16_t soundId, std::optional<uint64_t> owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const auto& v) {
        return v->soundId == soundId && (!owner || v->owner == *owner);
    });
}

void Mixer::StopOwner(uint64_t owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const auto& v) { return v->owner == owner; });
}

void Mixer::StopVoice(uint64_t handle) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const auto& v) { return v->handle == handle; });
}

// Streams stay listed with their rate and starved count, so the next StreamAppend goes on from an
// empty queue. The voices dropped do not count as finished.
void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
    for (auto& stream : streams_) {
        stream->queue.clear();
        stream->pos = 0;
    }
}

void Mixer::SetTransform(uint64_t owner, const SoundTransform& transform) {
    std::lock_guard lock(mutex_);
    transforms_[owner] = transform;
}

SoundTransform Mixer::TransformOf(uint64_t owner) const {
    std::lock_guard lock(mutex_);
    auto found = transforms_.find(owner);
    return found == transforms_.end() ? SoundTransform{} : found->second;
}

// Volume and share are both percent, hence the 10000: volume 50 with ll 100 gives 0.5. A negative
// volume counts as 0, while values above 100 amplify.
SoundTransform Mixer::GainsOf(uint64_t owner) const {
    auto scaled = [](const SoundTransform& t) {
        const double v = std::max(0.0, t.volume) / 10000;
        return SoundTransform{1, t.ll * v, t.lr * v, t.rl * v, t.rr * v};
    };
    auto find = [&](uint64_t o) {
        auto found = transforms_.find(o);
        return scaled(found == transforms_.end() ? SoundTransform{} : found->second);
    };
    const SoundTransform movie = find(0);
    if (owner == 0) return movie;
    const SoundTransform own = find(owner);
    // The owner's transform first, the movie's after it.
    return SoundTransform{1, movie.ll * own.ll + movie.rl * own.lr,
                          movie.lr * own.ll + movie.rr * own.lr,
                          movie.ll * own.rl + movie.rl * own.rr,
                          movie.lr * own.rl + movie.rr * own.rr};
}

std::optional<uint64_t> Mixer::PlayedFrames(uint64_t handle) const {
    std::lock_guard lock(mutex_);
    for (const auto& voice : voices_)
        if (voice->handle == handle) return voice->played;
    return std::nullopt;
}

// Follows `pos`, which jumps back with each loop, where PlayedFrames keeps growing. `pos` counts
// source frames, so the sound's own rate applies: 11025 at 22050 Hz is 500 ms.
std::optional<double> Mixer::PositionMs(uint64_t handle) const {
    std::lock_guard lock(mutex_);
    for (const auto& voice : voices_)
        if (voice->handle == handle) return voice->pos * 1000 / ExactRate(voice->samples->rate);
    return std::nullopt;
}

void Mixer::StreamAppend(uint64_t timeline, uint32_t rate, std::span<const int16_t> stereo) {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(streams_.begin(), streams_.end(),
                              [&](const auto& s) { return s->timeline == timeline; });
    // A new stream starts with rate 0, so any real rate differs and the step gets set below.
    if (found == streams_.end()) {
        streams_.push_back(std::make_unique<Stream>());
        found = std::prev(streams_.end());
        (*found)->timeline = timeline;
        (*found)->rate = 0;
    }
    Stream& stream = **found;
    if (stream.rate != rate) {
        stream.queue.clear();
        stream.pos = 0;
        stream.rate = rate;
        stream.step = ExactRate(rate) / kMixRate;
    }
    // An odd last sample is left out; half a pair would swap left and right for all that follows.
    stream.queue.insert(stream.queue.end(), stereo.begin(), stereo.end() - stereo.size() % 2);
}

void Mixer::StreamStop(uint64_t timeline) {
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [&](const auto& s) { return s->timeline == timeline; });
}

uint64_t Mixer::TakeStarved(uint64_t timeline) {
    std::lock_guard lock(mutex_);
    for (auto& stream : streams_)
        if (stream->timeline == timeline) return std::exchange(stream->starved, 0);
    return 0;
}

namespace {

// The level (0..1) of each side `played` output frames into a sound: straight lines between the
// points, the first point's level before it and the last one's after it.
void EnvelopeAt(const std::vector<EnvelopePoint>& points, size_t& at, uint64_t played, double& left,
                double& right) {
    while (at < points.size() && points[at].position44 <= played) ++at;
    // No point is passed yet, so points[at - 1] would be out of range. The caller ensures there is
    // at least one point.
    if (at == 0) {
        left = points[0].left / 32768.0;
        right = points[0].right / 32768.0;
        return;
    }
    const EnvelopePoint& a = points[at - 1];
    if (at == points.size()) {
        left = a.left / 32768.0;
        right = a.right / 32768.0;
        return;
    }
    const EnvelopePoint& b = points[at];
    // The loop above leaves a.position44 <= played < b.position44, so the divisor is above 0. With
    // levels 0 at 0 and 32768 at 44100, played 11025 gives t = 0.25 and a level of 0.25.
    const double t = static_cast<double>(played - a.position44) / (b.position44 - a.position44);
    left = (a.left + (b.left - a.left) * t) / 32768.0;
    right = (a.right + (b.right - a.right) * t) / 32768.0;
}

}  // namespace

// Adds the voice to `sum`; false once it has played to its end.
bool Mixer::MixVoice(Voice& v, const SoundTransform& gains, std::span<int32_t> sum) {
    const int16_t* data = v.samples->data.data();
    const size_t channels = static_cast<size_t>(v.samples->channels);
    const size_t last = v.samples->Frames() - 1;
    const size_t frames = sum.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        // `pos` is below `end` here, and `end` is at most the frame count, so k is a valid frame.
        const auto k = static_cast<size_t>(v.pos);
        const double f = v.pos - static_cast<double>(k);
        const size_t k1 = std::min(k + 1, last);
        const int16_t* a = data + k * channels;
        const int16_t* b = data + k1 * channels;
        double left = a[0] + (b[0] - a[0]) * f;
        double right = channels == 2 ? a[1] + (b[1] - a[1]) * f : left;
        if (!v.envelope.empty()) {
            double el = 1, er = 1;
            EnvelopeAt(v.envelope, v.envelopeAt, v.played, el, er);
            left *= el;
            right *= er;
        }
        sum[i * 2] += static_cast<int32_t>(std::lround(left * gains.ll + right * gains.rl));
        sum[i * 2 + 1] += static_cast<int32_t>(std::lround(left * gains.lr + right * gains.rr));
        ++v.played;
        v.pos += v.step;
        if (v.pos >= v.end) {
            if (--v.loopsLeft == 0) return false;
            // The overshoot is kept so that loops stay in time: with start 20, end 100 and pos
            // 100.25 the next loop begins at 20.25. fmod covers a step longer than the loop, and
            // Play lets in only voices with start < end.
            v.pos = v.start + std::fmod(v.pos - v.end, v.end - v.start);
        }
    }
    return true;
}

void Mixer::Mix(std::span<int16_t> out) {
    std::lock_guard lock(mutex_);
    const size_t frames = out.size() / 2;
    sum_.assign(frames * 2, 0);
    std::span<int32_t> sum(sum_.data(), frames * 2);
    // The index stays put after an erase, as the next voice has moved into the slot. Erasing keeps
    // the order oldest first, which Play relies on to drop the oldest.
    for (size_t i = 0; i < voices_.size();) {
        if (MixVoice(*voices_[i], GainsOf(voices_[i]->owner), sum)) {
            ++i;
        } else {
            finished_.push_back(voices_[i]->handle);
            voices_.erase(voices_.begin() + static_cast<ptrdiff_t>(i));
        }
    }
    for (auto& stream : streams_) {
        Stream& s = *stream;
        const SoundTransform g = GainsOf(s.timeline);
        const size_t queued = s.queue.size() / 2;
        size_t i = 0;
        for (; i < frames; ++i) {
            const auto k = static_cast<size_t>(s.pos);
            // An empty queue stops here, which keeps queued - 1 below from wrapping.
            if (k >= queued) break;
            const double f = s.pos - static_cast<double>(k);
            const size_t k1 = std::min(k + 1, queued - 1);
            double side[2];
            for (size_t c = 0; c < 2; ++c) {
                const double a = s.queue[k * 2 + c], b = s.queue[k1 * 2 + c];
                side[c] = a + (b - a) * f;
            }
            sum[i * 2] += static_cast<int32_t>(std::lround(side[0] * g.ll + side[1] * g.rl));
            sum[i * 2 + 1] += static_cast<int32_t>(std::lround(side[0] * g.lr + side[1] * g.rr));
            s.pos += s.step;
        }
        // A block of 1024 frames with data for 1000 adds 24; a stream with an empty queue adds the
        // whole block.
        s.starved += frames - i;
        // `pos` can step past the queue. Only what is there is removed, and the rest stays in
        // `pos`: at 10.5 with 10 queued, 10 go and the next data is read from 0.5.
        const size_t used = std::min(static_cast<size_t>(s.pos), queued);
        s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<ptrdiff_t>(used * 2));
        s.pos -= static_cast<double>(used);
    }
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp(sum_[i], -32768, 32767));
    if (out.size() % 2) out.back() = 0;
}

std::vector<uint64_t> Mixer::TakeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

}  // namespace movie

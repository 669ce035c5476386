// The mixer: event sounds summed at 44.1 kHz stereo from every rate, with their loops, in and out
// points and envelopes, and the frame's sync flags as a StartSound carries them.

#include <gtest/gtest.h>

#include <numeric>

#include "movie/sound/mixer.h"
#include "movie/sound/movie_sound.h"
#include "sound_fixtures.h"

using namespace sound_test;

namespace {

std::shared_ptr<const movie::SoundSamples> Samples(std::vector<int16_t> data, uint32_t rate = 44100,
                                                   int channels = 1) {
    auto s = std::make_shared<movie::SoundSamples>();
    s->rate = rate;
    s->channels = channels;
    s->data = std::move(data);
    return s;
}

std::vector<int16_t> Ramp(size_t n, int16_t from = 0) {
    std::vector<int16_t> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<int16_t> MixFrames(movie::Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out);
    return out;
}

std::vector<int16_t> Left(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> v;
    for (size_t i = 0; i < stereo.size(); i += 2) v.push_back(stereo[i]);
    return v;
}

TEST(SoundMix, OverlappingSoundsAddAndClip) {
    movie::Mixer mixer;
    mixer.Play(Samples({1000, 2000, 3000, 4000}), 1, {});
    mixer.Play(Samples({100, 200, 31000, 31000, 1, -1}, 44100, 2), 2, {});
    const auto out = MixFrames(mixer, 5);
    EXPECT_EQ(out, (std::vector<int16_t>{1100, 1200, 32767, 32767, 3001, 2999, 4000, 4000, 0, 0}));
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    EXPECT_EQ(mixer.TakeFinished().size(), 2u);
}

TEST(SoundMix, EveryRateIsResampledTo44k) {
    struct Case {
        uint32_t rate;
        size_t ratio;
    };
    for (const Case c : {Case{22050, 2}, Case{11025, 4}, Case{5512, 8}}) {
        movie::Mixer mixer;
        mixer.Play(Samples({0, 800, 1600, -800}, c.rate), 1, {});
        const auto left = Left(MixFrames(mixer, 4 * c.ratio + 2));
        // Source samples land on every ratio-th output frame, straight lines between them.
        EXPECT_EQ(left[0], 0);
        EXPECT_EQ(left[c.ratio], 800);
        EXPECT_EQ(left[2 * c.ratio], 1600);
        EXPECT_EQ(left[c.ratio / 2], 400) << c.rate;
        EXPECT_EQ(left[2 * c.ratio + c.ratio / 2], 400) << c.rate;
        // Past the last sample: silence, not a repeat.
        EXPECT_EQ(left[4 * c.ratio], 0);
    }
}

TEST(SoundMix, LoopsAndInOutPoints) {
    movie::Mixer mixer;
    movie::SoundInfo info;
    info.loops = 3;
    mixer.Play(Samples(Ramp(5, 1)), 1, info);
    EXPECT_EQ(Left(MixFrames(mixer, 17)),
              (std::vector<int16_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 0, 0}));

    // In and out points (44.1 kHz samples, whatever the rate) bound every loop.
    movie::SoundInfo cut;
    cut.loops = 2;
    cut.inPoint = 4;
    cut.outPoint = 8;
    mixer.Play(Samples(Ramp(10, 0), 22050), 1, cut);
    EXPECT_EQ(Left(MixFrames(mixer, 10)), (std::vector<int16_t>{2, 3, 3, 4, 2, 3, 3, 4, 0, 0}));

    // Points past the end: an out point stops at the end, an in point past it plays nothing.
    movie::SoundInfo past;
    past.outPoint = 1'000'000;
    mixer.Play(Samples({7, 7}), 1, past);
    EXPECT_EQ(Left(MixFrames(mixer, 3)), (std::vector<int16_t>{7, 7, 0}));
    movie::SoundInfo none;
    none.inPoint = 4'000'000'000u;
    EXPECT_EQ(mixer.Play(Samples({7, 7}), 1, none), 0u);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(SoundMix, ManyLoopsOfALongSoundCostNothingUpFront) {
    movie::Mixer mixer;
    movie::SoundInfo info;
    info.loops = 65535;
    const uint64_t voice = mixer.Play(Samples(std::vector<int16_t>(441000, 3)), 1, info);
    for (int i = 0; i < 30; ++i) MixFrames(mixer, 44100);
    EXPECT_EQ(mixer.PlayedFrames(voice), 30u * 44100);
    EXPECT_EQ(mixer.VoiceCount(), 1u);
    // A movie that starts a sound every frame cannot pile them up.
    for (int i = 0; i < 1000; ++i) mixer.Play(Samples({1}), 1, info);
    EXPECT_EQ(mixer.VoiceCount(), movie::Mixer::kMaxVoices);
}

TEST(SoundMix, EnvelopeShapesEachSide) {
    movie::Mixer mixer;
    movie::SoundInfo info;
    // Left rises from silence to full over 100 samples; right holds at half. Points out of order
    // and past the end are read in order of position and simply never reached.
    info.envelope = {{0, 0, 16384}, {100, 32768, 16384}, {1'000'000, 0, 0}};
    mixer.Play(Samples(std::vector<int16_t>(300, 10000), 44100, 1), 1, info);
    const auto out = MixFrames(mixer, 300);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 5000);
    EXPECT_EQ(out[50 * 2], 5000);
    EXPECT_EQ(out[100 * 2], 10000);
    EXPECT_NEAR(out[299 * 2], 10000, 3);  // heading for silence a million samples away
    EXPECT_NEAR(out[299 * 2 + 1], 4999, 1);
}

TEST(SoundMix, SyncStopAndNoMultiple) {
    movie::SwfWriter w;
    w.DefineSound(1, 3, 3, true, false, 1000, Le16(std::vector<int16_t>(1000, 100))).ShowFrame();
    auto m = Parse(w.Finish());
    ASSERT_NE(m, nullptr);
    movie::MovieSound sound(*m);
    movie::SoundStart start;
    start.soundId = 1;
    sound.Start(start);
    sound.Start(start);
    EXPECT_EQ(sound.Voices().VoiceCount(), 2u);
    start.info.syncNoMultiple = true;
    sound.Start(start);
    EXPECT_EQ(sound.Voices().VoiceCount(), 2u);
    std::vector<int16_t> out(4);
    sound.Mix(out);
    EXPECT_EQ(out[0], 200);
    start.info.syncStop = true;
    sound.Start(start);
    EXPECT_EQ(sound.Voices().VoiceCount(), 0u);
    // Once stopped, no-multiple starts it again; an unknown id starts nothing.
    start.info = {};
    start.info.syncNoMultiple = true;
    sound.Start(start);
    EXPECT_EQ(sound.Voices().VoiceCount(), 1u);
    start.soundId = 99;
    sound.Start(start);
    EXPECT_EQ(sound.Voices().VoiceCount(), 1u);
}

}  // namespace

// Sound as the timelines play: a soundtrack in step with its frames across jumps and stops, a
// sprite's own soundtrack, the frames' event sounds, stopAllSounds, and the main timeline
// catching up with its soundtrack.

#include <gtest/gtest.h>

#include "movie/playback/movie_player.h"
#include "sound_fixtures.h"
#include "timeline_test_movie.h"

using namespace sound_test;

namespace {

// 10 frames a second: 4410 output frames a frame.
constexpr size_t kPerFrame = 4410;

// The block of frame `f` holds its mark: (f + 1) * 100, for a whole frame at 44.1 kHz mono.
std::vector<uint8_t> Block(int f) {
    return Le16(std::vector<int16_t>(kPerFrame, static_cast<int16_t>((f + 1) * 100)));
}

movie::SwfHeader TenFps() {
    movie::SwfHeader h;
    h.frameRate = 10;
    return h;
}

// The marks heard over `ticks` frames: the first sample of each frame's sound, a tick after each.
std::vector<int> Heard(movie::MoviePlayer& player, int ticks) {
    std::vector<int> marks;
    std::vector<int16_t> out(kPerFrame * 2);
    for (int i = 0; i < ticks; ++i) {
        player.MixSound(out);
        marks.push_back(out[0]);
        // The whole frame sounds the same mark, on both sides.
        EXPECT_EQ(out[kPerFrame * 2 - 1], out[0]) << "frame " << i;
        player.Tick();
    }
    return marks;
}

std::shared_ptr<const movie::Movie> Soundtrack(
    int frames, const std::map<int, std::vector<movie::Action>>& actions) {
    movie::SwfWriter w;
    w.SoundStreamHead(3, 3, true, false, kPerFrame);
    for (int f = 0; f < frames; ++f) {
        w.SoundStreamBlock(Block(f));
        if (auto found = actions.find(f); found != actions.end()) w.DoAction(found->second);
        w.ShowFrame();
    }
    return Parse(w.Finish(TenFps()));
}

TEST(SoundTimeline, SoundtrackFollowsFramesJumpsAndStop) {
    movie::MoviePlayer player;
    player.Load(Soundtrack(4, {}));
    EXPECT_EQ(Heard(player, 6), (std::vector<int>{100, 200, 300, 400, 100, 200}));

    // A timeline that stops silences its soundtrack; play goes on from the next frame.
    player.Load(Soundtrack(4, {{1, {timeline_test::Stop()}}}));
    EXPECT_EQ(Heard(player, 3), (std::vector<int>{100, 0, 0}));
    player.SetPlaying(true);
    EXPECT_EQ(Heard(player, 2), (std::vector<int>{0, 300}));

    // A jump from the host stops there, silent.
    player.GotoFrame(2);
    EXPECT_EQ(Heard(player, 1), (std::vector<int>{0}));
}

TEST(SoundTimeline, GotoAndPlayStartsAtTheBlockJumpedTo) {
    using timeline_test::GotoAndPlay;
    using timeline_test::GotoAndStop;
    using timeline_test::PlayAction;
    // As one action and as a goto that a play follows: the frame jumped to sounds its own block
    // at once, and play goes on from there.
    for (const auto& jump : {std::vector<movie::Action>{GotoAndPlay(3)},
                             std::vector<movie::Action>{GotoAndStop(3), PlayAction()}}) {
        movie::MoviePlayer player;
        player.Load(Soundtrack(6, {{1, jump}}));
        EXPECT_EQ(Heard(player, 4), (std::vector<int>{100, 400, 500, 600}));
    }
    // A goto that stays stopped is silent, and a later play goes on from the next frame.
    movie::MoviePlayer player;
    player.Load(Soundtrack(6, {{1, {GotoAndStop(3)}}}));
    EXPECT_EQ(Heard(player, 2), (std::vector<int>{100, 0}));
    player.SetPlaying(true);
    EXPECT_EQ(Heard(player, 2), (std::vector<int>{0, 500}));
}

TEST(SoundTimeline, SpriteKeepsItsOwnSoundtrack) {
    movie::SwfWriter sprite;
    sprite.SoundStreamHead(3, 3, true, false, kPerFrame);
    for (int f = 0; f < 3; ++f) sprite.SoundStreamBlock(Block(f + 10)).ShowFrame();
    movie::SwfWriter w;
    w.DefineSprite(2, sprite)
        .PlaceObject2(timeline_test::Place(1, 2))
        .ShowFrame()
        .ShowFrame()
        .ShowFrame()
        .ShowFrame()
        .RemoveObject2(1)
        .ShowFrame();
    w.DoAction({timeline_test::Stop()});
    movie::MoviePlayer player;
    player.Load(Parse(w.Finish(TenFps())));
    // The sprite loops its three frames while the main timeline plays on, and falls silent
    // when it is removed.
    EXPECT_EQ(Heard(player, 6), (std::vector<int>{1100, 1200, 1300, 1100, 0, 0}));
}

TEST(SoundTimeline, EventSoundsAndStopAllSounds) {
    movie::SwfWriter w;
    w.DefineSound(1, 3, 3, true, false, kPerFrame * 10,
                  Le16(std::vector<int16_t>(kPerFrame * 10, 50)))
        .StartSound(1)
        .ShowFrame()
        .ShowFrame()
        .DoAction(std::vector<uint8_t>{0x09, 0x07, 0x00})  // stopAllSounds, stop
        .ShowFrame();
    movie::MoviePlayer player;
    player.Load(Parse(w.Finish(TenFps())));
    EXPECT_EQ(Heard(player, 4), (std::vector<int>{50, 50, 0, 0}));
}

TEST(SoundTimeline, MainTimelineCatchesUpWithItsSoundtrack) {
    movie::MoviePlayer player;
    player.Load(Soundtrack(20, {}));
    std::vector<int16_t> out(kPerFrame * 2);
    player.MixSound(out);
    EXPECT_EQ(player.CatchUpWithSound(), 0u);
    player.Tick();
    // Drawing took three frames' time: the sound ran dry for two of them.
    for (int i = 0; i < 3; ++i) player.MixSound(out);
    EXPECT_EQ(player.CatchUpWithSound(), 2u);
    EXPECT_EQ(player.CurrentFrame(), 3u);
    // Without a soundtrack there is nothing to catch up with.
    movie::SwfWriter silent;
    silent.ShowFrame().ShowFrame();
    player.Load(Parse(silent.Finish(TenFps())));
    for (int i = 0; i < 3; ++i) player.MixSound(out);
    EXPECT_EQ(player.CatchUpWithSound(), 0u);
}

}  // namespace

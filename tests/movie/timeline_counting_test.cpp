// How many frames a timeline has and where a run of K frames from loading ends: the first of
// the K frames is the one shown on load.

#include <gtest/gtest.h>

#include "movie/playback/movie_player.h"
#include "tests/movie/timeline_test_movie.h"

namespace {

using namespace timeline_test;
using movie::MoviePlayer;

// Runs a freshly loaded movie for `frames` frames the way a playing control does.
uint32_t FrameAfterRunning(const std::shared_ptr<const movie::Movie>& movie, int frames) {
    MoviePlayer player;
    player.Load(movie);
    for (int i = 1; i < frames; ++i) player.Tick();
    return player.CurrentFrame();
}

std::vector<movie::Frame> EmptyFrames(size_t count) {
    return std::vector<movie::Frame>(count, MakeFrame({}));
}

TEST(TimelineCounting, RunningKFramesOfALoopingTimelineShowsFrameKMinusOneModCount) {
    TestMovie four;
    four.Root(EmptyFrames(4));
    TestMovie one;
    one.Root(EmptyFrames(1));
    const struct {
        const TestMovie& movie;
        int frames;
        uint32_t expected;
    } cases[] = {
        {four, 1, 0}, {four, 2, 1},  {four, 4, 3}, {four, 5, 0},
        {four, 8, 3}, {four, 30, 1}, {one, 1, 0},  {one, 7, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameAfterRunning(c.movie.Build(), c.frames), c.expected)
            << c.frames << " frames";
    }
}

TEST(TimelineCounting, MainTimelinePlaysTheFramesItsFileHolds) {
    TestMovie m;
    m.Shape(10).Root({MakeFrame({Place(1, 10)}), MakeFrame({MoveTo(1, 5)}), MakeFrame({Remove(1)})},
                     /*headerCount=*/2);
    MoviePlayer player;
    player.Load(m.Build());
    EXPECT_EQ(player.TotalFrames(), 3u);
    player.Tick();
    player.Tick();  // the frame past the header's count is played
    EXPECT_EQ(player.CurrentFrame(), 2u);
    player.Tick();
    EXPECT_EQ(player.CurrentFrame(), 0u);

    TestMovie longer;
    longer.Shape(10).Root({MakeFrame({Place(1, 10)}), MakeFrame({})}, /*headerCount=*/4);
    player.Load(longer.Build());
    EXPECT_EQ(player.TotalFrames(), 4u);
    player.Tick();
    player.Tick();  // loops after the last frame the file holds
    EXPECT_EQ(player.CurrentFrame(), 0u);
    ASSERT_TRUE(player.GotoFrame(3));  // frames the file lacks show what the last one left
    EXPECT_NE(At(player.Root(), 1), nullptr);
}

TEST(TimelineCounting, TimelineWithoutACleanEndWaitsOnItsLastFrame) {
    TestMovie m;
    m.Shape(10).Root({MakeFrame({Place(1, 10)}), MakeFrame({}), MakeFrame({})});
    auto built = m.Build();
    auto cut = std::make_shared<movie::Movie>(*built);
    cut->root.endsCleanly = false;  // tags after the last ShowFrame, or no End tag
    MoviePlayer player;
    player.Load(cut);
    for (int i = 0; i < 5; ++i) player.Tick();
    EXPECT_EQ(player.CurrentFrame(), 2u);
    EXPECT_TRUE(player.Playing());
}

TEST(TimelineCounting, LoopOffStopsOnTheLastFrame) {
    TestMovie m;
    m.Root(EmptyFrames(3));
    MoviePlayer player;
    player.SetLoop(false);
    player.Load(m.Build());
    for (int i = 0; i < 5; ++i) player.Tick();
    EXPECT_EQ(player.CurrentFrame(), 2u);
    EXPECT_FALSE(player.Playing());
}

TEST(TimelineCounting, EmptyPlayerRefusesJumpsAndCountsNothing) {
    MoviePlayer player;
    EXPECT_EQ(player.TotalFrames(), 0u);
    EXPECT_FALSE(player.GotoFrame(0));
    player.Tick();
    EXPECT_FALSE(player.Playing());
}

}  // namespace

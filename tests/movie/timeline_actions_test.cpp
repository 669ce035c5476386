// Frame actions: stop, play, the gotos, next and previous, and jumps that would never end.

#include <gtest/gtest.h>

#include "movie/playback/movie_player.h"
#include "tests/movie/timeline_test_movie.h"

namespace {

using namespace timeline_test;
using movie::MoviePlayer;

// A root of `count` frames, frame i carrying `actions[i]` (when given) and the label "L<i>".
std::shared_ptr<const movie::Movie> RootWithActions(
    uint32_t count, std::vector<std::pair<uint32_t, std::vector<movie::Action>>> actions) {
    std::vector<movie::Frame> frames;
    for (uint32_t i = 0; i < count; ++i) {
        // Appended rather than `"L" + std::to_string(i)`, which GCC 12 at -O3 takes for an
        // overlapping copy and stops the optimised build with a false -Wrestrict.
        std::string label = "L";
        label += std::to_string(i);
        frames.push_back(MakeFrame({}, {}, label));
    }
    // Attached once the frames all exist, as each entry picks its frame by index. That index is
    // unchecked and must be below `count`; a second entry for the same frame would replace the
    // first one's actions.
    for (auto& [frame, list] : actions) frames[frame].actions = Blocks(list);
    TestMovie m;
    m.Root(std::move(frames));
    return m.Build();
}

// One script of frame actions and the state expected after `ticks` calls to Tick. Frames count
// from 0, and loading already enters frame 0 and runs its actions, which is why a case with no
// ticks at all can still expect a stopped player.
struct ActionCase {
    const char* what;
    std::vector<std::pair<uint32_t, std::vector<movie::Action>>> actions;
    int ticks;
    uint32_t frame;
    bool playing;
};

TEST(TimelineActions, RootTimelineObeysItsActions) {
    // A jump lands within the tick that runs it, and the next tick moves on from there. In "goto
    // and play plays on", tick 1 enters frame 1 and jumps to 4, then tick 2 advances to 5.
    const ActionCase cases[] = {
        {"stop holds the frame", {{2, {Stop()}}}, 5, 2, false},
        {"goto and stop", {{1, {GotoAndStop(4)}}}, 3, 4, false},
        {"goto and play plays on", {{1, {GotoAndPlay(4)}}}, 2, 5, true},
        {"goto past the end is ignored", {{1, {GotoAndStop(99)}}}, 1, 1, true},
        {"goto label", {{1, {GotoLabel("L3")}}}, 1, 3, false},
        {"goto label and play", {{1, {GotoLabel("L3", true)}}}, 2, 4, true},
        {"unknown label changes nothing", {{1, {GotoLabel("nope")}}}, 2, 2, true},
        {"next frame stops", {{1, {NextFrame()}}}, 1, 2, false},
        {"previous frame stops", {{2, {PrevFrame()}}}, 2, 1, false},
        {"previous frame on frame 0", {{0, {PrevFrame()}}}, 0, 0, false},
        {"actions after a goto still run", {{1, {GotoAndStop(4), PlayAction()}}}, 2, 5, true},
        {"the destination frame's actions run",
         {{1, {GotoAndPlay(3)}}, {3, {Stop()}}},
         3,
         3,
         false},
        {"goto to the frame shown does not rerun it", {{2, {GotoAndPlay(2)}}}, 3, 3, true},
        {"stop on frame 0 holds from the start", {{0, {Stop()}}}, 3, 0, false},
    };
    // The movie has six frames, 0 to 5, so a goto to 99 has no target.
    for (const auto& c : cases) {
        MoviePlayer player;
        player.Load(RootWithActions(6, c.actions));
        for (int i = 0; i < c.ticks; ++i) player.Tick();
        EXPECT_EQ(player.CurrentFrame(), c.frame) << c.what;
        EXPECT_EQ(player.Playing(), c.playing) << c.what;
    }
}

TEST(TimelineActions, FramesThatJumpToEachOtherForeverStillEndTheTick) {
    MoviePlayer player;
    player.Load(RootWithActions(4, {{1, {GotoAndPlay(2)}}, {2, {GotoAndPlay(1)}}}));
    player.Tick();  // returns: the jumps are capped
    // Where the bouncing ends depends on the cap, so either frame of the pair is accepted.
    EXPECT_TRUE(player.CurrentFrame() == 1u || player.CurrentFrame() == 2u);
    player.Tick();
    EXPECT_LT(player.CurrentFrame(), 4u);
}

TEST(TimelineActions, ActionJumpsBeyondTheReplayBudgetWaitButTheControlsDoNot) {
    TestMovie m;
    std::vector<movie::Frame> frames;
    // Each frame carries two display tags, so frames 1 to 19 hold 38, well over the budget of 10
    // set below. Passing `i` to Place sets the frames' placements apart, which the last check
    // relies on.
    for (uint16_t i = 0; i < 20; ++i) frames.push_back(MakeFrame({Remove(1), Place(1, 10, i)}));
    frames[0].actions = Blocks({GotoAndStop(19)}, frames[0].displayTags.size());
    m.Shape(10).Root(std::move(frames));
    movie::TimelineLimits limits;
    limits.maxReplayedTagsPerTick = 10;
    MoviePlayer player(limits);
    player.Load(m.Build());
    EXPECT_EQ(player.CurrentFrame(), 0u);
    // The jump was refused but its stop still took effect.
    EXPECT_FALSE(player.Playing());

    // The same distance that the action was denied: a goto from the controls is not held to the
    // budget.
    ASSERT_TRUE(player.GotoFrame(19));
    EXPECT_EQ(player.CurrentFrame(), 19u);
    ASSERT_TRUE(player.GotoFrame(0));  // frame 0's jump is refused again, and nothing breaks
    EXPECT_EQ(player.CurrentFrame(), 0u);
    // Depth 1 must show frame 0's own placement again, not the one left by frame 19.
    EXPECT_EQ(At(player.Root(), 1)->matrix.tx, 0);
}

TEST(TimelineActions, ControlGotoStopsAndRunsTheDestinationActions) {
    MoviePlayer player;
    player.Load(RootWithActions(4, {{2, {PlayAction()}}}));
    ASSERT_TRUE(player.Playing());
    ASSERT_TRUE(player.GotoFrame(1));
    // GotoFrame stops the player before the destination's actions run, and frame 1 has none to
    // start it again.
    EXPECT_FALSE(player.Playing());
    ASSERT_TRUE(player.GotoFrame(2));
    EXPECT_TRUE(player.Playing());  // frame 2 says play
    ASSERT_TRUE(player.GotoFrame(2));
    EXPECT_FALSE(player.Playing());  // the frame shown is not entered again
}

TEST(TimelineActions, SpriteActionsOnlyMoveTheSprite) {
    TestMovie m;
    m.Shape(10)
        .Sprite(50, {MakeFrame({Place(1, 10)}), MakeFrame({}, {GotoAndStop(3)}), MakeFrame({}),
                     MakeFrame({})})
        .Root({MakeFrame({Place(1, 50)}), MakeFrame({}), MakeFrame({})});
    MoviePlayer player;
    player.Load(m.Build());
    player.Tick();
    // One tick advances both timelines: the root goes from 0 to 1, while the sprite enters its
    // frame 1 and is sent on to 3.
    EXPECT_EQ(player.CurrentFrame(), 1u);
    EXPECT_TRUE(player.Playing());
    const auto* sprite = SpriteAt(player.Root(), 1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->currentFrame, 3u);
    EXPECT_FALSE(sprite->playing);
}

}  // namespace

// Sprites run their own timelines: from frame 0 when placed, one frame a tick afterwards,
// looping, obeying only their own actions, and bounded however they nest.

#include <gtest/gtest.h>

#include "movie/playback/movie_player.h"
#include "tests/movie/timeline_test_movie.h"

namespace {

using namespace timeline_test;
using movie::MoviePlayer;

// A three-frame sprite whose frame is visible as the x of the shape it moves.
std::vector<movie::Frame> CountingSprite(std::vector<movie::Action> lastFrameActions = {}) {
    return {MakeFrame({Place(1, 10, 0)}), MakeFrame({MoveTo(1, 1)}),
            MakeFrame({MoveTo(1, 2)}, std::move(lastFrameActions))};
}

TEST(TimelineSprites, AdvanceOnTheirOwnAndKeepRunningAcrossRootLoops) {
    TestMovie m;
    m.Shape(10).Sprite(50, CountingSprite()).Root({MakeFrame({Place(1, 50)}), MakeFrame({})});
    MoviePlayer player;
    player.Load(m.Build());

    // Ticks: root 0,1,0,1,0 ; the sprite, placed at root frame 0, is kept by each loop.
    const uint32_t rootFrames[] = {0, 1, 0, 1, 0};
    const uint32_t spriteFrames[] = {0, 1, 2, 0, 1};
    for (int tick = 0; tick < 5; ++tick) {
        if (tick > 0) player.Tick();
        const auto* sprite = SpriteAt(player.Root(), 1);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(player.CurrentFrame(), rootFrames[tick]) << "tick " << tick;
        EXPECT_EQ(sprite->currentFrame, spriteFrames[tick]) << "tick " << tick;
        EXPECT_EQ(At(*sprite, 1)->matrix.tx, spriteFrames[tick]) << "tick " << tick;
    }
}

TEST(TimelineSprites, StopInsideASpriteStopsOnlyThatSprite) {
    TestMovie m;
    m.Shape(10)
        .Sprite(50, CountingSprite({Stop()}))
        .Root({MakeFrame({Place(1, 50)}), MakeFrame({}), MakeFrame({})});
    MoviePlayer player;
    player.Load(m.Build());
    for (int i = 0; i < 4; ++i) player.Tick();
    EXPECT_EQ(player.CurrentFrame(), 1u);
    EXPECT_TRUE(player.Playing());
    EXPECT_EQ(SpriteAt(player.Root(), 1)->currentFrame, 2u);
    EXPECT_FALSE(SpriteAt(player.Root(), 1)->playing);
}

TEST(TimelineSprites, PlacedLaterStartsAtItsFrameZero) {
    TestMovie m;
    m.Shape(10)
        .Sprite(50, CountingSprite())
        .Root({MakeFrame({}), MakeFrame({Place(1, 50)}), MakeFrame({}), MakeFrame({Remove(1)})});
    MoviePlayer player;
    player.Load(m.Build());
    player.Tick();
    ASSERT_NE(SpriteAt(player.Root(), 1), nullptr);
    EXPECT_EQ(SpriteAt(player.Root(), 1)->currentFrame, 0u);
    player.Tick();
    EXPECT_EQ(SpriteAt(player.Root(), 1)->currentFrame, 1u);
    player.Tick();
    EXPECT_EQ(At(player.Root(), 1), nullptr);
}

TEST(TimelineSprites, RootJumpKeepsOnlyTheSameInstance) {
    // Depth 1 holds a sprite placed at frame 0 throughout; depth 2's sprite is removed at frame
    // 1 and placed again at frame 2, so a jump from frame 2 back to frame 0 must restart it.
    TestMovie m;
    m.Shape(10)
        .Sprite(50, CountingSprite())
        .Root({
            MakeFrame({Place(1, 50), Place(2, 50)}),
            MakeFrame({Remove(2)}),
            MakeFrame({Place(2, 50)}),
            MakeFrame({}),
            MakeFrame({}),
        });
    MoviePlayer player;
    player.Load(m.Build());
    player.Tick();
    player.Tick();
    player.Tick();  // root 3: depth 1 sprite at its frame 0 again (3 ticks, 3 frames); depth 2 at 1
    ASSERT_EQ(SpriteAt(player.Root(), 1)->currentFrame, 0u);
    ASSERT_EQ(SpriteAt(player.Root(), 2)->currentFrame, 1u);
    player.Tick();  // root 4: depth 1 sprite on 1, depth 2 on 2
    ASSERT_EQ(player.CurrentFrame(), 4u);
    ASSERT_TRUE(player.GotoFrame(0));  // keeps depth 1's sprite; depth 2's is a new one
    EXPECT_EQ(SpriteAt(player.Root(), 1)->currentFrame, 1u);
    EXPECT_EQ(SpriteAt(player.Root(), 2)->currentFrame, 0u);
}

TEST(TimelineSprites, SelfNestingIsCutAtTheNestingLimit) {
    TestMovie m;
    m.Sprite(50, {MakeFrame({Place(1, 50)})}).Root({MakeFrame({Place(1, 50)})});
    movie::TimelineLimits limits;
    limits.maxNesting = 8;
    MoviePlayer player(limits);
    player.Load(m.Build());
    player.Tick();
    uint32_t levels = 0;
    for (const auto* state = &player.Root(); SpriteAt(*state, 1); state = SpriteAt(*state, 1)) {
        ++levels;
    }
    EXPECT_EQ(levels, 8u);
}

// Every display object of a timeline and of the sprites inside it.
size_t ObjectsInTree(const movie::TimelineState& state) {
    size_t count = 0;
    for (const auto& [depth, object] : state.objects) {
        ++count;
        if (object.sprite) count += ObjectsInTree(*object.sprite);
    }
    return count;
}

TEST(TimelineSprites, FanOutStopsAtTheObjectLimit) {
    // Each level places itself twice: 2^64 objects if nothing stopped it.
    TestMovie m;
    m.Sprite(50, {MakeFrame({Place(1, 50), Place(2, 50)})}).Root({MakeFrame({Place(1, 50)})});
    movie::TimelineLimits limits;
    limits.maxObjects = 500;
    MoviePlayer player(limits);
    player.Load(m.Build());
    player.Tick();

    const size_t count = ObjectsInTree(player.Root());
    EXPECT_LE(count, 500u);
    EXPECT_GT(count, 100u);
}

TEST(TimelineSprites, ClipsPlacedPastTheScriptsObjectBudgetStillPlay) {
    // Each clip the timeline places is given a script object, made outside any script: running
    // past the scripts' budget must neither end the movie nor refuse the clips.
    TestMovie m;
    m.Sprite(50, {MakeFrame({Place(1, 50), Place(2, 50)})}).Root({MakeFrame({Place(1, 50)})});
    movie::TimelineLimits limits;
    limits.maxObjects = 500;
    movie::script::ScriptLimits scriptLimits;
    scriptLimits.maxObjects = 100;
    MoviePlayer player(limits, scriptLimits);
    player.Load(m.Build());
    player.Tick();

    const size_t count = ObjectsInTree(player.Root());
    EXPECT_GT(count, 100u);
}

}  // namespace

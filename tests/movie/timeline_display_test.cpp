// Display list rules: what each frame's place, move, swap and remove tags leave at each depth.

#include <gtest/gtest.h>

#include "movie/playback/movie_player.h"
#include "tests/movie/timeline_test_movie.h"

namespace {

using namespace timeline_test;
using movie::MoviePlayer;

// Load applies frame 0 and each Tick applies one more, so the four blocks of checks below match
// frames 0 to 3.
TEST(TimelineDisplayList, PlaceMoveSwapRemoveAcrossFrames) {
    movie::PlaceObject mask = Place(2, 20);
    mask.clipDepth = 5;
    // This move carries a matrix, name, ratio and colour transform but no character id, so depth 1
    // must keep character 10 while those fields change.
    movie::PlaceObject modify = MoveTo(1, 40);
    modify.name = "hero";
    modify.ratio = 7;
    movie::ColorTransform half;
    half.mul[3] = 0.5;
    modify.colorTransform = half;
    movie::PlaceObject swap;  // move with a character and nothing else: keeps the rest
    swap.depth = 1;
    swap.move = true;
    swap.characterId = 30;

    TestMovie m;
    m.Shape(10).Shape(20).Shape(30).Root({
        MakeFrame({Place(1, 10, 20), mask}), MakeFrame({modify}), MakeFrame({swap}),
        MakeFrame({Remove(1), Place(2, 30)}),  // depth 2 is taken: the place is ignored
    });
    MoviePlayer player;
    player.Load(m.Build());
    // Bound once and read again after each Tick, so the checks rely on Root() referring to the
    // live state and not to a snapshot.
    const auto& root = player.Root();

    ASSERT_NE(At(root, 1), nullptr);
    EXPECT_EQ(At(root, 1)->characterId, 10);
    EXPECT_EQ(At(root, 1)->matrix.tx, 20);
    EXPECT_EQ(At(root, 2)->clipDepth, 5);

    player.Tick();
    EXPECT_EQ(At(root, 1)->characterId, 10);
    EXPECT_EQ(At(root, 1)->matrix.tx, 40);
    EXPECT_EQ(At(root, 1)->name, "hero");
    EXPECT_EQ(At(root, 1)->ratio, 7);
    EXPECT_EQ(At(root, 1)->colorTransform.mul[3], 0.5);

    player.Tick();
    // The swap sets only a character id: 10 becomes 30, while x 40, the name and the 0.5
    // multiplier carry over from the frame before.
    ASSERT_NE(At(root, 1), nullptr);
    EXPECT_EQ(At(root, 1)->characterId, 30);
    EXPECT_EQ(At(root, 1)->matrix.tx, 40);
    EXPECT_EQ(At(root, 1)->name, "hero");
    EXPECT_EQ(At(root, 1)->colorTransform.mul[3], 0.5);

    player.Tick();
    EXPECT_EQ(At(root, 1), nullptr);
    EXPECT_EQ(At(root, 2)->characterId, 20);
    // The clip depth of 5 belongs to the first object placed here, so it shows that the later
    // place neither replaced nor altered it.
    EXPECT_EQ(At(root, 2)->clipDepth, 5);
}

TEST(TimelineDisplayList, LaterFieldsOnlyChangeWhatTheyCarry) {
    movie::PlaceObject styled = Place(1, 10, 5);
    styled.blendMode = 3;
    styled.visible = false;
    // The move carries only a matrix. Blend mode 3 and the hidden state must survive, so a field
    // missing from a move means "leave as is", not "reset to default".
    movie::PlaceObject nudge = MoveTo(1, 9);

    TestMovie m;
    m.Shape(10).Root({MakeFrame({styled}), MakeFrame({nudge})});
    MoviePlayer player;
    player.Load(m.Build());
    player.Tick();
    const auto* object = At(player.Root(), 1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->matrix.tx, 9);
    EXPECT_EQ(object->blendMode, 3);
    EXPECT_FALSE(object->visible);
}

TEST(TimelineDisplayList, TagsThatNameNothingAreIgnored) {
    TestMovie m;
    // No character 99 is defined, and depths 2 and 3 are empty when they are moved and removed.
    // Only the last tag takes effect, which also shows that an ignored tag does not end the frame.
    m.Shape(10).Root({MakeFrame({Place(1, 99), MoveTo(2, 50), Remove(3), Place(4, 10)})});
    MoviePlayer player;
    player.Load(m.Build());
    const auto& root = player.Root();
    EXPECT_EQ(root.objects.size(), 1u);
    EXPECT_NE(At(root, 4), nullptr);
}

TEST(TimelineDisplayList, ForwardJumpAppliesTheFramesInBetween) {
    TestMovie m;
    m.Shape(10).Shape(20).Root({
        MakeFrame({}),
        MakeFrame({Place(1, 10, 1), Place(2, 20)}),
        MakeFrame({MoveTo(1, 5), Remove(2)}),
        MakeFrame({}),
    });
    MoviePlayer player;
    player.Load(m.Build());
    // Frame 3 has no tags of its own, so everything checked comes from the frames jumped over:
    // frame 1 places depth 1 at x 1, and frame 2 moves it to 5 and removes depth 2.
    ASSERT_TRUE(player.GotoFrame(3));
    const auto& root = player.Root();
    ASSERT_NE(At(root, 1), nullptr);
    EXPECT_EQ(At(root, 1)->matrix.tx, 5);
    EXPECT_EQ(At(root, 2), nullptr);
    EXPECT_EQ(player.CurrentFrame(), 3u);
}

TEST(TimelineDisplayList, BackwardJumpRebuildsFromFrameZero) {
    TestMovie m;
    m.Shape(10).Shape(20).Root({
        MakeFrame({Place(1, 10, 1)}),
        MakeFrame({MoveTo(1, 2), Place(2, 20)}),
        MakeFrame({Remove(1)}),
    });
    MoviePlayer player;
    player.Load(m.Build());
    ASSERT_TRUE(player.GotoFrame(2));
    EXPECT_EQ(At(player.Root(), 1), nullptr);

    // Depth 1 is empty by now, so frame 0 cannot be reached by undoing moves. The object must come
    // back at x 1, not the 2 that frame 1 gave it.
    ASSERT_TRUE(player.GotoFrame(0));
    const auto& root = player.Root();
    ASSERT_NE(At(root, 1), nullptr);
    EXPECT_EQ(At(root, 1)->matrix.tx, 1);
    EXPECT_EQ(At(root, 2), nullptr);
}

}  // namespace

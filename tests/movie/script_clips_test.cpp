// Movie clips from scripts: properties land on the display list, duplicates and removals change
// it, and frame scripts and events run in the player's order.

#include <gtest/gtest.h>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;
using movie::kScriptDepthOffset;

constexpr uint16_t kSpriteId = 2;

movie::PlaceObject Named(uint16_t depth, uint16_t id, const std::string& name) {
    movie::PlaceObject p = movie::Place(depth, id);
    p.name = name;
    return p;
}

// A sprite whose only frame traces `text`.
movie::SwfWriter TracingSprite(const std::string& text) {
    ActionWriter a;
    a.Push({text}).Op(op::kTrace);
    movie::SwfWriter sprite;
    sprite.DoAction(a.Finish()).ShowFrame();
    return sprite;
}

TEST(ScriptClips, PropertiesDuplicatesAndRemovalChangeTheDisplayList) {
    ActionWriter a;
    // mc._x = 30; mc._alpha = 50; mc.duplicateMovieClip("copy", 5); trace(copy._x)
    a.Push({std::string("mc")}).Op(op::kGetVariable).Push({std::string("_x"), 30.0}).Op(op::kSetMember);
    a.Push({std::string("mc")}).Op(op::kGetVariable).Push({std::string("_alpha"), 50.0}).Op(op::kSetMember);
    a.Push({5.0, std::string("copy"), 2.0, std::string("mc")}).Op(op::kGetVariable)
        .Push({std::string("duplicateMovieClip")}).Op(op::kCallMethod).Op(op::kPop);
    a.Push({std::string("copy")}).Op(op::kGetVariable).Push({std::string("_x")}).Op(op::kGetMember).Op(op::kTrace);
    a.Push({std::string("copy")}).Op(op::kGetVariable).Op(op::kTrace);
    movie::SwfWriter w;
    w.DefineSprite(kSpriteId, movie::SwfWriter().ShowFrame())
        .PlaceObject2(Named(1, kSpriteId, "mc"))
        .DoAction(a.Finish())
        .ShowFrame();
    // Frame 2 removes the copy again.
    ActionWriter remove;
    remove.Push({0.0, std::string("copy")}).Op(op::kGetVariable)
        .Push({std::string("removeMovieClip")}).Op(op::kCallMethod).Op(op::kPop);
    w.DoAction(remove.Finish()).ShowFrame();

    ScriptRun run = Play(w, 8);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"30", "_level0.copy"}));
    const auto& objects = run.player->Root().objects;
    ASSERT_TRUE(objects.count(1));
    EXPECT_EQ(objects.at(1).matrix.tx, 600);
    EXPECT_DOUBLE_EQ(objects.at(1).colorTransform.mul[3], 0.5);
    ASSERT_TRUE(objects.count(5 + kScriptDepthOffset));
    EXPECT_EQ(objects.at(5 + kScriptDepthOffset).name, "copy");
    EXPECT_TRUE(objects.at(5 + kScriptDepthOffset).dynamic);
    run.player->Tick();
    EXPECT_FALSE(run.player->Root().objects.count(5 + kScriptDepthOffset));
}

TEST(ScriptClips, FrameScriptsRunInTagOrderAndChildrenAfterTheirParentsScript) {
    movie::SwfWriter w;
    ActionWriter root;
    root.Push({std::string("root 1")}).Op(op::kTrace);
    w.DefineSprite(kSpriteId, TracingSprite("child 1"))
        .DoAction(root.Finish())
        .PlaceObject2(Named(1, kSpriteId, "a"))
        .ShowFrame();
    ActionWriter second;
    second.Push({std::string("root 2")}).Op(op::kTrace);
    w.PlaceObject2(Named(2, kSpriteId, "b")).DoAction(second.Finish()).ShowFrame();
    const ScriptRun run = Play(w, 10, 2);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"root 1", "child 1", "child 1", "root 2"}));
}

TEST(ScriptClips, EnterFrameHandlersRunBeforeTheFramesNewScripts) {
    ActionWriter handler;
    handler.Push({std::string("enter")}).Op(op::kTrace);
    ActionWriter a;
    a.Push({std::string("mc")}).Op(op::kGetVariable).Push({std::string("onEnterFrame")});
    a.DefineFunction("", {}, handler).Op(op::kSetMember);
    movie::SwfWriter w;
    w.DefineSprite(kSpriteId, movie::SwfWriter().ShowFrame())
        .PlaceObject2(Named(1, kSpriteId, "mc"))
        .DoAction(a.Finish())
        .ShowFrame();
    ActionWriter frame2;
    frame2.Push({std::string("frame 2")}).Op(op::kTrace);
    w.DoAction(frame2.Finish()).ShowFrame();
    const ScriptRun run = Play(w, 10, 3);
    // A clip there before the tick gets its enterFrame once the display lists have changed
    // and before the actions of the frames just entered.
    EXPECT_EQ(run.lines, (std::vector<std::string>{"enter", "frame 2", "enter"}));
}

TEST(ScriptClips, RequestsAreRecordedAndNothingElse) {
    ActionWriter a;
    a.GetUrl("http://example.com/", "_blank").GetUrl("FSCommand:quit", "");
    const ScriptRun run = RunCode(a);
    EXPECT_EQ(run.requests, (std::vector<std::string>{"http://example.com/", "FSCommand:quit"}));
}

}  // namespace

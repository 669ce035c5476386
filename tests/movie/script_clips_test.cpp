// Movie clips from scripts: properties land on the display list, duplicates and removals change
// it, and frame scripts and events run in the player's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;
using movie::kScriptDepthOffset;

constexpr uint16_t kSpriteId = 2;

// The instance name is what lets a script reach the clip as a variable, so "mc" pushed before
// kGetVariable finds it.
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
    // Arguments go on the stack last first, then their count, the object and the method name:
    // depth 5, "copy", 2, mc, "duplicateMovieClip". The call leaves its result behind, which kPop
    // drops.
    a.Push({5.0, std::string("copy"), 2.0, std::string("mc")}).Op(op::kGetVariable)
        .Push({std::string("duplicateMovieClip")}).Op(op::kCallMethod).Op(op::kPop);
    a.Push({std::string("copy")}).Op(op::kGetVariable).Push({std::string("_x")}).Op(op::kGetMember).Op(op::kTrace);
    // Tracing the clip itself, not a member of it, gives its target path, hence "_level0.copy".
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

    // The copy has to be checked here, with only frame 1 played; the Tick further down enters
    // frame 2, whose script removes it.
    ScriptRun run = Play(w, 8);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"30", "_level0.copy"}));
    const auto& objects = run.player->Root().objects;
    ASSERT_TRUE(objects.count(1));
    // Matrix translations are in twips, 20 to a pixel, so _x = 30 becomes 600.
    EXPECT_EQ(objects.at(1).matrix.tx, 600);
    // _alpha is a percentage and lands on the fourth multiplier: 50 becomes 0.5.
    EXPECT_DOUBLE_EQ(objects.at(1).colorTransform.mul[3], 0.5);
    // The depth a script names is shifted by kScriptDepthOffset in the display list, while mc,
    // placed by a tag, sits at its plain depth 1.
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
    // Here the clip is placed before the script, the reverse of frame 1, so b's "child 1" comes
    // ahead of "root 2". Clip a has a single frame and does not run its script again, which leaves
    // b as the source of the second "child 1".
    w.PlaceObject2(Named(2, kSpriteId, "b")).DoAction(second.Finish()).ShowFrame();
    const ScriptRun run = Play(w, 10, 2);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"root 1", "child 1", "child 1", "root 2"}));
}

TEST(ScriptClips, EnterFrameHandlersRunBeforeTheFramesNewScripts) {
    ActionWriter handler;
    handler.Push({std::string("enter")}).Op(op::kTrace);
    ActionWriter a;
    // The clip and the member name stay on the stack while the unnamed function is pushed on top
    // of them; kSetMember then takes all three.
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
    // Tick 1 only installs the handler and traces nothing. Tick 2 gives "enter", then "frame 2".
    // Tick 3 loops back to frame 1, whose script traces nothing itself, and the handler fires once
    // more.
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

// The SetTarget action (tellTarget with a path written in the code).
ActionWriter& SetTarget(ActionWriter& a, const std::string& path) {
    // The length counts the closing zero byte, which the zero-filled vector already holds after
    // the copied path. "_root" gives 6, and an empty path gives 1, a lone zero. It must fit in 16
    // bits.
    const size_t length = path.size() + 1;
    // Sized once and written in place: growing a three-byte vector by a range trips a false
    // -Warray-bounds in GCC 12 at -O3.
    std::vector<uint8_t> bytes(3 + length, 0);
    bytes[0] = 0x8b;
    // Low byte first, as SWF stores its numbers.
    bytes[1] = static_cast<uint8_t>(length & 0xff);
    bytes[2] = static_cast<uint8_t>(length >> 8);
    std::copy(path.begin(), path.end(), bytes.begin() + 3);
    return a.Raw(bytes);
}

// Root: frame 1 places `sprite` as "mc" at depth 1 and stops; frame 2 takes it away and stops.
movie::SwfWriter RootAround(const movie::SwfWriter& sprite) {
    // Both frames stop, so the root reaches frame 2 only when a script sends it there, and does
    // not loop back to place the clip anew.
    ActionWriter stop;
    stop.Op(op::kStop);
    movie::SwfWriter w;
    w.DefineSprite(kSpriteId, sprite)
        .DoAction(stop.Finish())
        .PlaceObject2(Named(1, kSpriteId, "mc"))
        .ShowFrame();
    w.RemoveObject2(1).DoAction(stop.Finish()).ShowFrame();
    return w;
}

TEST(ScriptClips, CodeOfAClipThatWasRemovedEndsAtItsNextCall) {
    // The clip's own frame script sends the root to the frame that removes it. What follows
    // still runs until a call: a method of nothing is no call, a function that is not found is.
    ActionWriter a;
    a.Push({std::string("start")}).Op(op::kTrace);
    // GotoFrame counts from 0, so 1 is the second frame. Without the target set to _root, the clip
    // would move its own timeline instead.
    SetTarget(a, "_root").GotoFrame(1);
    // The empty path ends the tellTarget, so the code below acts for its own clip again, though
    // that clip has just been removed.
    SetTarget(a, "");
    a.Push({std::string("after removal")}).Op(op::kTrace);
    a.Push({0.0, std::string("missing")})
        .Op(op::kGetVariable)
        .Push({std::string("f")})
        .Op(op::kCallMethod)
        .Op(op::kPop);
    a.Push({std::string("after a method of nothing")}).Op(op::kTrace);
    // The lookup of this function fails, and on a removed clip that ends the script, so "after the
    // call" must not show up.
    a.Push({0.0, std::string("missing")}).Op(op::kCallFunction).Op(op::kPop);
    a.Push({std::string("after the call")}).Op(op::kTrace);
    movie::SwfWriter sprite;
    sprite.DoAction(a.Finish()).ShowFrame();
    const ScriptRun run = Play(RootAround(sprite), 10);
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"start", "after removal", "after a method of nothing"}));
}

TEST(ScriptClips, TargetsThatNameNothingOrWentAway) {
    struct Case {
        const char* what;
        // The version the movie is played as; it decides what undefined turns into when used as a
        // path.
        uint8_t version;
        std::function<void(ActionWriter&)> code;
        std::vector<std::string> lines;
    };
    // The empty path asks for the property of the current target, so the line traced tells which
    // clip the code acts on. Some cases hold this lambda by reference, so it has to outlive the
    // table.
    auto traceName = [](ActionWriter& a) {
        a.Push({std::string(""), 13.0}).Op(op::kGetProperty).Op(op::kTrace);
    };
    const std::vector<Case> cases = {
        {"a tellTarget path that names nothing acts on the root",
         10,
         [](ActionWriter& a) {
             SetTarget(a, "nothing");
             // With the target unresolved, v is set on the root: _root.v reads 1, while v read
             // from the clip afterwards is undefined.
             a.Push({std::string("v"), 1.0}).Op(op::kSetVariable);
             SetTarget(a, "");
             a.Push({std::string("_root.v")}).Op(op::kGetVariable).Op(op::kTrace);
             a.Push({std::string("v")}).Op(op::kGetVariable).Op(op::kTrace);
         },
         {"1", "undefined"}},
        {"an expression that names nothing leaves no target to read",
         7,
         [&](ActionWriter& a) {
             a.Push({ActionWriter::Undefined{}}).Op(0x20);
             traceName(a);
             // Writing still reaches the root although reading the target's name gave undefined,
             // so _root.v is 2.
             a.Push({std::string("v"), 2.0}).Op(op::kSetVariable);
             SetTarget(a, "");
             a.Push({std::string("_root.v")}).Op(op::kGetVariable).Op(op::kTrace);
         },
         {"undefined", "2"}},
        {"undefined is the empty path before version 7",
         6,
         [&](ActionWriter& a) {
             // Version 6 turns undefined into "", which selects the clip running the code, hence
             // "mc" where version 7 gives undefined.
             a.Push({ActionWriter::Undefined{}}).Op(0x20);
             traceName(a);
         },
         {"mc"}},
        {"a target that was removed gives way to the clip the code is on",
         10,
         [&](ActionWriter& a) {
             // createEmptyMovieClip("child", 5);
             // tellTarget ("child") { removeMovieClip("_root.mc.child") }
             a.Push({5.0, std::string("child"), 2.0, std::string("this")})
                 .Op(op::kGetVariable)
                 .Push({std::string("createEmptyMovieClip")})
                 .Op(op::kCallMethod)
                 .Op(op::kPop);
             SetTarget(a, "child");
             traceName(a);
             // The clip removed is the current target itself, so the same read gives "child"
             // before this line and "mc" after it.
             a.Push({std::string("_root.mc.child")}).Op(op::kRemoveSprite);
             traceName(a);
         },
         {"child", "mc"}},
    };
    for (const Case& c : cases) {
        ActionWriter a;
        c.code(a);
        movie::SwfWriter sprite;
        sprite.DoAction(a.Finish()).ShowFrame();
        const ScriptRun run = Play(RootAround(sprite), c.version);
        EXPECT_EQ(run.lines, c.lines) << c.what;
    }
}

}  // namespace

// Hostile scripts: endless loops and recursion are stopped and the movie goes on; broken
// bytecode reads as nothing rather than past its end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;

// A two-frame movie: frame 1 runs `first`, frame 2 traces "frame 2".
ScriptRun ThenFrameTwo(const ActionWriter& first, movie::script::ScriptLimits limits = {}) {
    ActionWriter second;
    second.Push({std::string("frame 2")}).Op(op::kTrace);
    movie::SwfWriter w;
    w.DoAction(first.Finish()).ShowFrame().DoAction(second.Finish()).ShowFrame();
    return Play(w, 10, 2, limits);
}

TEST(ScriptSafety, EndlessLoopsAndRecursionStopAndTheMovieGoesOn) {
    movie::script::ScriptLimits limits;
    limits.maxActionsPerFrame = 100'000;
    ActionWriter loop;
    loop.Label("top").Jump("top");
    EXPECT_EQ(ThenFrameTwo(loop, limits).lines, std::vector<std::string>{"frame 2"});

    ActionWriter body;
    body.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kReturn);
    ActionWriter recursion;
    recursion.DefineFunction("f", {}, body);
    recursion.Push({0.0, std::string("f")}).Op(op::kCallFunction);
    recursion.Push({std::string("not reached")}).Op(op::kTrace);
    EXPECT_EQ(ThenFrameTwo(recursion).lines, std::vector<std::string>{"frame 2"});

    ActionWriter growth;  // s = "x"; for (;;) s = s + s;
    growth.Push({std::string("s"), std::string("x")}).Op(op::kSetVariable);
    growth.Label("top").Push({std::string("s"), std::string("s")}).Op(op::kGetVariable)
        .Push({std::string("s")}).Op(op::kGetVariable).Op(op::kAdd2).Op(op::kSetVariable).Jump("top");
    EXPECT_EQ(ThenFrameTwo(growth).lines, std::vector<std::string>{"frame 2"});
}

// A host that keeps a window answering bounds a frame's scripts by time: with no bound on the
// count of actions, the time alone stops an endless loop, and the next frame runs.
TEST(ScriptSafety, AFrameBoundByTimeStopsAnEndlessLoop) {
    movie::script::ScriptLimits limits;
    limits.maxActionsPerFrame = UINT64_MAX;
    limits.maxTimePerFrame = std::chrono::milliseconds(20);
    ActionWriter loop;
    loop.Label("top").Jump("top");
    EXPECT_EQ(ThenFrameTwo(loop, limits).lines, std::vector<std::string>{"frame 2"});
}

TEST(ScriptSafety, BrokenBytecodeReadsAsNothing) {
    ActionWriter a;
    a.ConstantPool({"zero"});
    a.Push({ActionWriter::Constant{7}}).Op(op::kTrace);    // past the pool
    a.Push({ActionWriter::Register{200}}).Op(op::kTrace);  // past the registers
    a.Op(op::kTrace);                                     // an empty stack
    a.Raw({0x8e, 0x03, 0x00, 'f', 0, 0xff});              // a function cut short
    a.Raw({0x99, 0x00, 0x40});                            // a jump far past the block
    const ScriptRun run = RunCode(a);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"undefined", "undefined", "undefined"}));

    ActionWriter b;
    b.Push({std::string("before")}).Op(op::kTrace);
    b.Raw({0x96, 0xff, 0x7f, 0x00});  // a push whose length runs past the block
    const ScriptRun cut = RunCode(b);
    EXPECT_EQ(cut.lines, std::vector<std::string>{"before"});
}

TEST(ScriptSafety, DuplicatingAtEveryDepthStopsAtTheObjectLimit) {
    // for (i = 0; i < 200000; i++) mc.duplicateMovieClip("c" + i, i);
    ActionWriter a;
    a.Push({std::string("i"), 0.0}).Op(op::kSetVariable);
    a.Label("top").Push({std::string("i")}).Op(op::kGetVariable).Push({200000.0}).Op(op::kLess2)
        .Op(op::kNot).If("done");
    a.Push({std::string("i")}).Op(op::kGetVariable);
    a.Push({std::string("c"), std::string("i")}).Op(op::kGetVariable).Op(op::kAdd2);
    a.Push({2.0, std::string("mc")}).Op(op::kGetVariable).Push({std::string("duplicateMovieClip")})
        .Op(op::kCallMethod).Op(op::kPop);
    a.Push({std::string("i"), std::string("i")}).Op(op::kGetVariable).Op(op::kIncrement)
        .Op(op::kSetVariable).Jump("top");
    a.Label("done");
    movie::PlaceObject p = movie::Place(1, 2);
    p.name = "mc";
    movie::SwfWriter w;
    w.DefineSprite(2, movie::SwfWriter().ShowFrame()).PlaceObject2(p).DoAction(a.Finish()).ShowFrame();
    const ScriptRun run = Play(w, 10);
    EXPECT_LE(run.player->Root().objects.size(), movie::TimelineLimits{}.maxObjects);
    EXPECT_GT(run.player->Root().objects.size(), 1000u);
}

}  // namespace

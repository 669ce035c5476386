// Scripts that run scripts without end, by every road back into the interpreter: each is
// stopped at the one limit of nesting, the rest of the frame's scripts with it, and the movie
// goes on to its next frame. The movies ask for a small limit, which holds whatever stack a
// level takes in the build (a sanitizing build's levels are some twenty times heavier); the
// default one is bounded by the stack as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;

// Frame 1 runs `first`; frame 2 traces "frame 2"; frame 3, never shown, has actions a script
// may call. Plays two frames.
ScriptRun ThenFrameTwo(const ActionWriter& first, std::optional<uint16_t> levels = 8) {
    ActionWriter second;
    second.Push({std::string("frame 2")}).Op(op::kTrace);
    ActionWriter third;
    third.Push({0.0}).Op(op::kPop);
    movie::SwfWriter w;
    if (levels) {
        // ScriptLimits: the levels, then a time-out of 10 s.
        const std::vector<uint8_t> limits{static_cast<uint8_t>(*levels & 0xff),
                                          static_cast<uint8_t>(*levels >> 8), 10, 0};
        w.Tag(movie::tag::kScriptLimits, limits);
    }
    w.DoAction(first.Finish()).ShowFrame();
    w.DoAction(second.Finish()).ShowFrame();
    w.DoAction(third.Finish()).ShowFrame();
    return Play(w, 10, 2);
}

ActionWriter TraceIn() {
    ActionWriter w;
    w.Push({std::string("in")}).Op(op::kTrace);
    return w;
}

// Runs the frame named by the value on top of the stack (the Call action).
ActionWriter& CallFrame(ActionWriter& w, double frame) {
    return w.Push({frame}).Raw({0x9e, 0x00, 0x00});
}

// name = function () { trace("in"); <then> }
ActionWriter& DefineTracing(ActionWriter& w, const std::string& name, const ActionWriter& then,
                            const std::vector<std::string>& params = {}) {
    ActionWriter body = TraceIn();
    body.Raw(then.Finish(false));
    return w.DefineFunction(name, params, body);
}

struct Road {
    const char* name;
    ActionWriter script;
    size_t levels;  // how many times "in" is traced before the stop
};

std::vector<Road> Roads() {
    std::vector<Road> roads;
    {  // The frame's actions call their own frame.
        ActionWriter w = TraceIn();
        CallFrame(w, 1);
        roads.push_back({"call frame", w, 8});
    }
    {  // function f() { trace("in"); call(3); f(); } f();
        ActionWriter then;
        CallFrame(then, 3);
        then.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
        ActionWriter w;
        DefineTracing(w, "f", then);
        w.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
        roads.push_back({"function calling a frame", w, 7});
    }
    {  // function f() { trace("in"); f(); } f();
        ActionWriter then;
        then.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
        ActionWriter w;
        DefineTracing(w, "f", then);
        w.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
        roads.push_back({"function", w, 7});
    }
    {  // o = new Object(); o.toString = function () { trace("in"); return "" + this; }; "" + o;
        ActionWriter then;
        then.Push({std::string(""), std::string("this")})
            .Op(op::kGetVariable)
            .Op(op::kAdd2)
            .Op(op::kReturn);
        ActionWriter w;
        w.Push({std::string("o"), 0.0, std::string("Object")})
            .Op(op::kNewObject)
            .Op(op::kSetVariable);
        w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("toString")});
        DefineTracing(w, "", then).Op(op::kSetMember);
        w.Push({std::string(""), std::string("o")}).Op(op::kGetVariable).Op(op::kAdd2).Op(op::kPop);
        roads.push_back({"toString", w, 7});
    }
    {  // o = new Object(); o.valueOf = function () { trace("in"); return o - 1; }; o - 1;
        ActionWriter then;
        then.Push({std::string("o")})
            .Op(op::kGetVariable)
            .Push({1.0})
            .Op(op::kSubtract)
            .Op(op::kReturn);
        ActionWriter w;
        w.Push({std::string("o"), 0.0, std::string("Object")})
            .Op(op::kNewObject)
            .Op(op::kSetVariable);
        w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("valueOf")});
        DefineTracing(w, "", then).Op(op::kSetMember);
        w.Push({std::string("o")}).Op(op::kGetVariable).Push({1.0}).Op(op::kSubtract).Op(op::kPop);
        roads.push_back({"valueOf", w, 7});
    }
    {  // o = {}; o.addProperty("p", function () { trace("in"); return o.p; }, null); o.p;
        ActionWriter then;
        then.Push({std::string("o")})
            .Op(op::kGetVariable)
            .Push({std::string("p")})
            .Op(op::kGetMember)
            .Op(op::kReturn);
        ActionWriter w;
        w.Push({std::string("o"), 0.0}).Op(op::kInitObject).Op(op::kSetVariable);
        w.Push({ActionWriter::Null{}});
        DefineTracing(w, "", then);
        w.Push({std::string("p"), 3.0, std::string("o")})
            .Op(op::kGetVariable)
            .Push({std::string("addProperty")})
            .Op(op::kCallMethod)
            .Op(op::kPop);
        w.Push({std::string("o")}).Op(op::kGetVariable).Push({std::string("p")}).Op(op::kGetMember);
        w.Op(op::kPop);
        roads.push_back({"getter", w, 7});
    }
    {  // a = [2, 1]; c = function () { trace("in"); a.sort(c); return 0; }; a.sort(c);
        ActionWriter sort;
        sort.Push({std::string("c")})
            .Op(op::kGetVariable)
            .Push({1.0, std::string("a")})
            .Op(op::kGetVariable)
            .Push({std::string("sort")})
            .Op(op::kCallMethod)
            .Op(op::kPop);
        ActionWriter then = sort;
        then.Push({0.0}).Op(op::kReturn);
        ActionWriter w;
        w.Push({std::string("a"), 1.0, 2.0, 2.0}).Op(op::kInitArray).Op(op::kSetVariable);
        w.Push({std::string("c")});
        DefineTracing(w, "", then, {"x", "y"}).Op(op::kSetVariable);
        w.Raw(sort.Finish(false));
        roads.push_back({"sort comparator", w, 3});
    }
    {  // b = {}; AsBroadcaster.initialize(b); l = {};
       // l.go = function () { trace("in"); b.broadcastMessage("go"); }; b.addListener(l);
       // b.broadcastMessage("go");
        ActionWriter broadcast;
        broadcast.Push({std::string("go"), 1.0, std::string("b")})
            .Op(op::kGetVariable)
            .Push({std::string("broadcastMessage")})
            .Op(op::kCallMethod)
            .Op(op::kPop);
        ActionWriter w;
        w.Push({std::string("b"), 0.0}).Op(op::kInitObject).Op(op::kSetVariable);
        w.Push({std::string("b")})
            .Op(op::kGetVariable)
            .Push({1.0, std::string("AsBroadcaster")})
            .Op(op::kGetVariable)
            .Push({std::string("initialize")})
            .Op(op::kCallMethod)
            .Op(op::kPop);
        w.Push({std::string("l"), 0.0}).Op(op::kInitObject).Op(op::kSetVariable);
        w.Push({std::string("l")}).Op(op::kGetVariable).Push({std::string("go")});
        DefineTracing(w, "", broadcast).Op(op::kSetMember);
        w.Push({std::string("l")})
            .Op(op::kGetVariable)
            .Push({1.0, std::string("b")})
            .Op(op::kGetVariable)
            .Push({std::string("addListener")})
            .Op(op::kCallMethod)
            .Op(op::kPop);
        w.Raw(broadcast.Finish(false));
        roads.push_back({"broadcastMessage", w, 3});
    }
    return roads;
}

TEST(ScriptNesting, EveryRoadBackIntoTheInterpreterStopsAtOneLimit) {
    for (Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        road.script.Push({std::string("after")}).Op(op::kTrace);
        const ScriptRun run = ThenFrameTwo(road.script);
        ASSERT_FALSE(run.lines.empty());
        // The stop ends the rest of the frame's scripts; the next frame's run.
        EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "in"),
                  static_cast<long>(road.levels));
        EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "after"), 0);
        EXPECT_EQ(run.lines.back(), "frame 2");
    }
}

TEST(ScriptNesting, AMovieMayAskForFewerLevelsButNotForMore) {
    // function f() { trace("in"); f(); } f();
    ActionWriter then;
    then.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
    ActionWriter w;
    DefineTracing(w, "f", then);
    w.Push({0.0, std::string("f")}).Op(op::kCallFunction).Op(op::kPop);
    const ScriptRun few = ThenFrameTwo(w, 5);
    EXPECT_EQ(few.lines, (std::vector<std::string>{"in", "in", "in", "in", "frame 2"}));
    // Past the default, or with no limit asked for, the stack bounds the levels too: the
    // 256 of the player at most, fewer where levels are heavy.
    for (const std::optional<uint16_t> levels :
         {std::optional<uint16_t>{60000}, std::optional<uint16_t>{}}) {
        const ScriptRun run = ThenFrameTwo(w, levels);
        const auto traced = std::count(run.lines.begin(), run.lines.end(), "in");
        EXPECT_GE(traced, 8);
        EXPECT_LE(traced, 255);
        EXPECT_EQ(run.lines.back(), "frame 2");
    }
}

// `levels` with (or try) blocks, each inside the one before, as deep as the 16-bit sizes of
// their bodies allow, around trace("deep").
ActionWriter NestedBlocks(bool tryBlocks, int levels) {
    ActionWriter inner;
    inner.Push({std::string("deep")}).Op(op::kTrace);
    const std::vector<uint8_t> innerCode = inner.Finish(false);
    ActionWriter w;
    if (!tryBlocks) {
        // Every with takes an object off the stack: push them all first.
        w.Push({std::string("_root")}).Op(op::kGetVariable);
        for (int i = 1; i < levels; ++i) w.Op(op::kPushDuplicate);
    }
    const size_t header = tryBlocks ? 11 : 5;
    for (int i = 0; i < levels; ++i) {
        const size_t size = std::min<size_t>(
            header * static_cast<size_t>(levels - 1 - i) + innerCode.size(), 65535);
        const uint8_t lo = static_cast<uint8_t>(size & 0xff), hi = static_cast<uint8_t>(size >> 8);
        if (tryBlocks) {
            w.Raw({0x8f, 0x08, 0x00, 0x00, lo, hi, 0, 0, 0, 0,
                   0x00});  // try {} catch (""), no finally
        } else {
            w.Raw({0x94, 0x02, 0x00, lo, hi});
        }
    }
    w.Raw(innerCode);
    return w;
}

TEST(ScriptNesting, BlocksNestedPastTheStackBoundStopAndShallowOnesRun) {
    for (const bool tryBlocks : {false, true}) {
        SCOPED_TRACE(tryBlocks ? "try" : "with");
        ActionWriter shallow = NestedBlocks(tryBlocks, 8);
        shallow.Push({std::string("after")}).Op(op::kTrace);
        EXPECT_EQ(ThenFrameTwo(shallow).lines,
                  (std::vector<std::string>{"deep", "after", "frame 2"}));

        ActionWriter deep = NestedBlocks(tryBlocks, tryBlocks ? 5900 : 13000);
        deep.Push({std::string("after")}).Op(op::kTrace);
        EXPECT_EQ(ThenFrameTwo(deep).lines, std::vector<std::string>{"frame 2"});
    }
}

}  // namespace

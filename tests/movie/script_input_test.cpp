// Input the host passes on reaches the movie's scripts: Key and Mouse listeners, clip events
// every clip hears, and button handlers of the clip under the pointer.

#include <gtest/gtest.h>

#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;

constexpr uint16_t kSquareId = 1;
constexpr uint16_t kButtonClipId = 2;

// obj.NAME = function () { trace(PREFIX + EXPR); } where `expr` pushes one value.
void SetTracingHandler(ActionWriter& a, const std::string& object, const std::string& name,
                       const std::string& prefix, const ActionWriter& expr) {
    ActionWriter body;
    body.Push({prefix}).Raw(expr.Finish(false)).Op(op::kAdd2).Op(op::kTrace);
    a.Push({object}).Op(op::kGetVariable).Push({name}).DefineFunction("", {}, body).Op(op::kSetMember);
}

ActionWriter Call(const std::string& object, const std::string& method) {
    ActionWriter a;
    a.Push({0.0, object}).Op(op::kGetVariable).Push({method}).Op(op::kCallMethod);
    return a;
}

// A 550 x 400 stage with the clip "b" (a 20-pixel square) at (100, 100), and a script that
// traces what the keyboard, the pointer and b's button handlers hear.
ScriptRun InputMovie() {
    ActionWriter a;
    // keys = {}; keys.onKeyDown = function () { trace("down " + (Key.getCode() + "/" + ...)); }
    a.Push({"keys", 0.0}).Op(op::kInitObject).Op(op::kSetVariable);
    ActionWriter keyState;
    keyState.Raw(Call("Key", "getCode").Finish(false)).Push({"/"}).Op(op::kAdd2);
    keyState.Raw(Call("Key", "getAscii").Finish(false)).Op(op::kAdd2).Push({"/"}).Op(op::kAdd2);
    keyState.Push({65.0, 1.0, "Key"}).Op(op::kGetVariable).Push({"isDown"}).Op(op::kCallMethod).Op(op::kAdd2);
    SetTracingHandler(a, "keys", "onKeyDown", "down ", keyState);
    SetTracingHandler(a, "keys", "onKeyUp", "up ", keyState);
    a.Push({"keys"}).Op(op::kGetVariable).Push({1.0, "Key"}).Op(op::kGetVariable)
        .Push({"addListener"}).Op(op::kCallMethod).Op(op::kPop);
    // Mouse listener: where the pointer is, on the stage and inside b (moved to 100, 100).
    ActionWriter where;
    where.Push({"_root"}).Op(op::kGetVariable).Push({"_xmouse"}).Op(op::kGetMember).Push({","}).Op(op::kAdd2);
    where.Push({"b"}).Op(op::kGetVariable).Push({"_xmouse"}).Op(op::kGetMember).Op(op::kAdd2);
    a.Push({"pointer", 0.0}).Op(op::kInitObject).Op(op::kSetVariable);
    SetTracingHandler(a, "pointer", "onMouseDown", "mouse down ", where);
    a.Push({"pointer"}).Op(op::kGetVariable).Push({1.0, "Mouse"}).Op(op::kGetVariable)
        .Push({"addListener"}).Op(op::kCallMethod).Op(op::kPop);
    // b's button handlers.
    for (const char* handler : {"onPress", "onRelease", "onReleaseOutside", "onRollOver",
                                "onRollOut", "onDragOut", "onDragOver"})
        SetTracingHandler(a, "b", handler, handler, ActionWriter().Push({""}));

    movie::ShapeBuilder square;
    square.Fill1(square.AddFill(movie::SolidFill({0, 0, 255, 255}))).Rectangle(0, 0, 400, 400);
    movie::SwfWriter inside;
    inside.PlaceObject2(movie::Place(1, kSquareId)).ShowFrame();
    movie::PlaceObject b = movie::Place(1, kButtonClipId, {1, 0, 0, 1, 2000, 2000});
    b.name = "b";
    movie::SwfWriter w;
    w.DefineShape(kSquareId, square).DefineSprite(kButtonClipId, inside).PlaceObject2(b)
        .DoAction(a.Finish()).ShowFrame();
    return Play(w, 8);
}

TEST(ScriptInput, KeysReachKeyListenersWithTheirCodeCharacterAndState) {
    ScriptRun run = InputMovie();
    ASSERT_TRUE(run.lines.empty());
    run.player->KeyChanged(65, 'a', true);
    run.player->KeyChanged(65, 'a', false);
    run.player->KeyChanged(300, 0, true);  // past the key table: ignored
    EXPECT_EQ(run.lines, (std::vector<std::string>{"down 65/97/true", "up 65/97/false"}));
}

TEST(ScriptInput, ThePointerMapsFromThePictureToTheStageAndIntoEachClip) {
    ScriptRun run = InputMovie();
    // A picture twice the stage's size: pixel (221, 221) (its centre 221.5) is stage
    // pixel 110.75, 10.75 inside b.
    run.player->PointerMoved(221.5, 221.5, 1100, 800);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"onRollOver"}));
    run.lines.clear();
    run.player->PointerButton(true);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"mouse down 110.75,10.75", "onPress"}));
}

TEST(ScriptInput, ButtonHandlersFollowThePointerOverTheClip) {
    struct Step {
        double x, y;  // stage pixels
        int button;   // 1 press, 0 release, -1 none
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {50, 50, -1, {}},
        {105, 105, -1, {"onRollOver"}},
        {106, 106, 1, {"mouse down 106,6", "onPress"}},
        {107, 107, 0, {"onRelease"}},
        {108, 108, 1, {"mouse down 108,8", "onPress"}},
        {300, 300, -1, {"onDragOut"}},
        {109, 109, -1, {"onDragOver"}},
        {300, 300, 0, {"onDragOut", "onReleaseOutside"}},
        {301, 301, -1, {}},
        {110, 110, -1, {"onRollOver"}},
        {50, 50, -1, {"onRollOut"}},
    };
    ScriptRun run = InputMovie();
    for (const Step& step : steps) {
        run.lines.clear();
        run.player->PointerMoved(step.x, step.y, 550, 400);
        if (step.button >= 0) run.player->PointerButton(step.button == 1);
        EXPECT_EQ(run.lines, step.expected) << "at " << step.x << ", " << step.y;
    }
}

}  // namespace

// Buttons answering the pointer and the keyboard: the state they show, the actions of their
// transitions and key codes, and their script objects.

#include <gtest/gtest.h>

#include "movie/image.h"
#include "tests/movie/script_test_movie.h"

namespace {

using namespace script_test;
using movie::ButtonAction;
using movie::ButtonRecord;
using movie::Rgba;

// Builds small movies in memory, plays them, and drives their buttons with made-up pointer and key
// events. Helpers write the shapes, records and actions; playing a movie gives a run holding the
// player and the lines its scripts have traced. Tests then send events to that player and compare
// either a rendered pixel or the traced lines. Button state carries over from one event to the
// next, so the order of steps within a test matters, and tests clear the lines when they want only
// what follows.
constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

// Sizes are in twips, 20 to a pixel: the default 200 draws a square 10 pixels wide, and a width of
// 400 reaches x = 20.
movie::ShapeBuilder Square(Rgba color, int32_t width = 200) {
    movie::ShapeBuilder s;
    s.Fill1(s.AddFill(movie::SolidFill(color))).Rectangle(0, 0, width, 200);
    return s;
}

// The states are a bit mask, so one record can serve both as the up state's picture and as the hit
// area. The matrix keeps its default; a caller that wants the character elsewhere changes it
// afterwards.
ButtonRecord Record(uint8_t states, uint16_t character, uint16_t depth) {
    ButtonRecord r;
    r.states = states;
    r.characterId = character;
    r.depth = depth;
    return r;
}

// trace(TEXT)
movie::ActionCode Tracing(const std::string& text) {
    ActionWriter a;
    a.Push({text}).Op(op::kTrace);
    return std::make_shared<const std::vector<uint8_t>>(a.Finish());
}

// Closes the frame being written before playing, so callers leave their last frame open. A movie
// that has already called ShowFrame once gets its second frame ended here.
ScriptRun PlayOnStage(movie::SwfWriter& w, uint8_t version) {
    return Play(w.ShowFrame(), version);
}

// Renders afresh on each call, so the pixel reflects the button's state after the latest event.
Rgba PixelAt(const movie::MoviePlayer& player, int x, int y) {
    // The stage is 550 x 400: one picture pixel is one stage pixel.
    movie::Image image(550, 400);
    player.Render(image, {movie::Quality::High});
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(ButtonInput, TheStateShownFollowsThePointerOverTheHitArea) {
    // Up red, over blue, down green, at depths of their own; the hit area is twice as wide as
    // what the up state draws, and the over state shares depth 1 with the up state.
    movie::SwfWriter w;
    w.DefineShape(1, Square(kRed)).DefineShape(2, Square(kBlue)).DefineShape(3, Square(kGreen))
        .DefineShape(4, Square(kRed, 400))
        .DefineButton(10, {Record(movie::kButtonUp, 1, 1), Record(movie::kButtonOver, 2, 1),
                           Record(movie::kButtonDown, 3, 2), Record(movie::kButtonHitTest, 4, 3)})
        .PlaceObject2(movie::Place(1, 10));
    ScriptRun run = PlayOnStage(w, 6);
    struct Step {
        double x;     // stage pixels, y is 5
        int button;   // 1 press, 0 release, -1 none
        Rgba shown;   // at (5, 5)
    };
    // Each step starts from the state the last one left. At x = 15 the pointer is past the
    // 10-pixel drawing but within the 20-pixel hit area, so the button turns blue. Dragging out to
    // 100 while pressed shows the over state, not the up state, and coming back shows down again;
    // only a release outside returns it to red.
    const Step steps[] = {
        {100, -1, kRed},  {15, -1, kBlue},  {15, 1, kGreen}, {100, -1, kBlue},
        {5, -1, kGreen},  {5, 0, kBlue},    {100, -1, kRed}, {5, 1, kGreen},
        {100, 0, kRed},
    };
    EXPECT_EQ(PixelAt(*run.player, 5, 5), kRed);
    for (const Step& step : steps) {
        // The move comes before the press or release, so {5, 1} first rolls over the button and
        // then presses it.
        run.player->PointerMoved(step.x, 5, 550, 400);
        if (step.button >= 0) run.player->PointerButton(step.button == 1);
        EXPECT_EQ(PixelAt(*run.player, 5, 5), step.shown) << "at " << step.x << " " << step.button;
    }
}

// A DefineButton2 inside the clip "holder" whose actions trace their transition and the target
// they run on.
ScriptRun ConditionActionMovie(bool trackAsMenu = false) {
    const std::pair<uint16_t, const char*> conditions[] = {
        {movie::kCondIdleToOverUp, "IdleToOverUp"},
        {movie::kCondOverUpToIdle, "OverUpToIdle"},
        {movie::kCondOverUpToOverDown, "OverUpToOverDown"},
        {movie::kCondOverDownToOverUp, "OverDownToOverUp"},
        {movie::kCondOverDownToOutDown, "OverDownToOutDown"},
        {movie::kCondOutDownToOverDown, "OutDownToOverDown"},
        {movie::kCondOutDownToIdle, "OutDownToIdle"},
        {movie::kCondIdleToOverDown, "IdleToOverDown"},
        {movie::kCondOverDownToIdle, "OverDownToIdle"},
    };
    std::vector<ButtonAction> actions;
    for (const auto& [condition, name] : conditions) {
        ActionWriter a;
        // Leaves the label under the result of reading property 11, the target path, then joins
        // the two: "IdleToOverUp " and "/holder" trace as "IdleToOverUp /holder".
        a.Push({std::string(name) + " ", "", 11.0}).Op(op::kGetProperty).Op(op::kAdd2)
            .Op(op::kTrace);
        actions.push_back({condition, 0, std::make_shared<const std::vector<uint8_t>>(a.Finish())});
    }
    // No transition bits, only a key code: this action answers the key and no pointer movement.
    actions.push_back({0, 'k', Tracing("key k")});
    movie::SwfWriter inside;
    // Both buttons sit in the clip, not on the main timeline, so a traced "/holder" shows that
    // actions run on the button's parent.
    inside.PlaceObject2(movie::Place(1, 10)).PlaceObject2(movie::Place(2, 11)).ShowFrame();
    movie::PlaceObject holder = movie::Place(1, 20);
    holder.name = "holder";
    movie::SwfWriter w;
    w.DefineShape(1, Square(kRed))
        .DefineButton(10, {Record(movie::kButtonUp | movie::kButtonHitTest, 1, 1)}, true,
                      trackAsMenu, actions)
        .DefineButton(11, {[] {
                          ButtonRecord r = Record(movie::kButtonUp | movie::kButtonHitTest, 1, 1);
                          // In twips: 400 / 20 = 20, so this button covers x from 20 to 30, clear
                          // of the first one's 0 to 10. It has no actions and adds no lines of its
                          // own.
                          r.matrix.tx = 400;  // a second button, 20 pixels to the right
                          return r;
                      }()},
                      true, true)
        .DefineSprite(20, inside)
        .PlaceObject2(holder);
    return PlayOnStage(w, 6);
}

TEST(ButtonInput, ConditionActionsRunOnTheirTransitionsOnTheButtonsParent) {
    struct Step {
        double x;
        int button;
        std::vector<std::string> expected;
    };
    // One step can cross two transitions. {5, 1} arrives from outside, so it rolls over and then
    // presses; {100, 0} drags out while still pressed and then releases there, going through
    // OutDown to Idle.
    const Step steps[] = {
        {100, -1, {}},
        {5, -1, {"IdleToOverUp /holder"}},
        {5, 1, {"OverUpToOverDown /holder"}},
        {100, -1, {"OverDownToOutDown /holder"}},
        {5, -1, {"OutDownToOverDown /holder"}},
        {5, 0, {"OverDownToOverUp /holder"}},
        {100, -1, {"OverUpToIdle /holder"}},
        {5, 1, {"IdleToOverUp /holder", "OverUpToOverDown /holder"}},
        {100, 0, {"OverDownToOutDown /holder", "OutDownToIdle /holder"}},
    };
    ScriptRun run = ConditionActionMovie();
    for (const Step& step : steps) {
        run.lines.clear();
        run.player->PointerMoved(step.x, 5, 550, 400);
        if (step.button >= 0) run.player->PointerButton(step.button == 1);
        EXPECT_EQ(run.lines, step.expected) << "at " << step.x << " " << step.button;
    }
    run.lines.clear();
    // Only the press of the matching key runs the action: its release and the press of another key
    // add no line.
    run.player->KeyChanged('K', 'k', true);
    run.player->KeyChanged('K', 'k', false);
    run.player->KeyChanged('J', 'j', true);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"key k"}));
}

TEST(ButtonInput, AMenuButtonPassesThePressToTheNextMenuButton) {
    ScriptRun run = ConditionActionMovie(/*trackAsMenu=*/true);
    run.player->PointerMoved(5, 5, 550, 400);
    run.player->PointerButton(true);
    // Drops the roll-over and press lines, leaving only what the drag between the buttons causes.
    run.lines.clear();
    // With menu tracking the first button goes straight from OverDown to Idle, where an ordinary
    // button would go to OutDown. Coming back with the button still held gives IdleToOverDown,
    // with no new press.
    run.player->PointerMoved(25, 5, 550, 400);  // onto the second button: a menu one too
    run.player->PointerMoved(5, 5, 550, 400);
    run.player->PointerButton(false);
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"OverDownToIdle /holder", "IdleToOverDown /holder",
                                        "OverDownToOverUp /holder"}));
}

TEST(ButtonInput, DefineButtonActionsRunOnReleaseInsideOnly) {
    movie::SwfWriter w;
    w.DefineShape(1, Square(kRed))
        .DefineButton(10, {Record(movie::kButtonUp | movie::kButtonHitTest, 1, 1)}, false, false,
                      {{0, 0, Tracing("released")}})
        .PlaceObject2(movie::Place(1, 10));
    // The first press is dragged off before its release and must trace nothing; the second is
    // released over the button and traces once.
    ScriptRun run = PlayOnStage(w, 4);
    run.player->PointerMoved(5, 5, 550, 400);
    run.player->PointerButton(true);
    run.player->PointerMoved(100, 5, 550, 400);
    run.player->PointerButton(false);  // outside
    EXPECT_TRUE(run.lines.empty());
    run.player->PointerMoved(5, 5, 550, 400);
    run.player->PointerButton(true);
    run.player->PointerButton(false);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"released"}));
}

TEST(ButtonInput, ANamedButtonIsAScriptObjectWithItsPropertiesAndHandlers) {
    ActionWriter a;
    // trace(typeof b + " " + (b instanceof Button) + " " + b._x + " " + b.getDepth() + " " +
    //       b._name + " " + b.enabled + " " + b._target)
    const auto member = [&](const char* name) {
        a.Push({"b"}).Op(op::kGetVariable).Push({name}).Op(op::kGetMember);
    };
    // Builds one string on the stack, each Add2 joining the next value to the text so far.
    a.Push({"b"}).Op(op::kGetVariable).Op(op::kTypeOf).Push({" "}).Op(op::kAdd2);
    a.Push({"b"}).Op(op::kGetVariable).Push({"Button"}).Op(op::kGetVariable).Op(op::kInstanceOf)
        .Op(op::kAdd2);
    for (const char* name : {"_x", "_name", "enabled", "_target"}) {
        a.Push({" "}).Op(op::kAdd2);
        member(name);
        a.Op(op::kAdd2);
    }
    // The separator waits beneath the call: 0.0 is the argument count, then come the object and
    // the method name. The first Add2 joins the separator to the depth, the second joins both to
    // the text.
    a.Push({" ", 0.0, "b"}).Op(op::kGetVariable).Push({"getDepth"}).Op(op::kCallMethod)
        .Op(op::kAdd2).Op(op::kAdd2).Op(op::kTrace);
    for (const char* handler : {"onRollOver", "onPress", "onRelease", "onRollOut"}) {
        ActionWriter body;
        body.Push({handler}).Op(op::kTrace);
        // The unnamed function stays on the stack as the value that SetMember stores under the
        // handler's name.
        a.Push({"b"}).Op(op::kGetVariable).Push({handler}).DefineFunction("", {}, body)
            .Op(op::kSetMember);
    }
    movie::PlaceObject b = movie::Place(3, 10, {1, 0, 0, 1, 100, 0});
    b.name = "b";
    // Frame 2 disables it.
    ActionWriter disable;
    // Stop holds the movie on frame 2; looping back would run the first frame's script again.
    disable.Push({"b"}).Op(op::kGetVariable).Push({"enabled", false}).Op(op::kSetMember)
        .Op(op::kStop);
    movie::SwfWriter w;
    w.DefineShape(1, Square(kRed))
        .DefineButton(10, {Record(movie::kButtonUp | movie::kButtonHitTest, 1, 1)}, true, false,
                      {{movie::kCondOverUpToOverDown, 0, Tracing("on press")}})
        .PlaceObject2(b)
        .DoAction(a.Finish())
        .ShowFrame()
        .DoAction(disable.Finish());
    ScriptRun run = PlayOnStage(w, 6);
    // The placement's 100 twips read as _x 5, and depth 3 reads as 3 - 16384 = -16381.
    EXPECT_EQ(run.lines, (std::vector<std::string>{"object true 5 b true /b -16381"}));
    // Ends with the pointer outside, so the next click starts from idle again.
    const auto click = [&] {
        run.lines.clear();
        run.player->PointerMoved(10, 5, 550, 400);
        run.player->PointerButton(true);
        run.player->PointerButton(false);
        run.player->PointerMoved(100, 5, 550, 400);
        return run.lines;
    };
    // The button's own press action runs before its onPress handler.
    EXPECT_EQ(click(), (std::vector<std::string>{"onRollOver", "on press", "onPress", "onRelease",
                                                 "onRollOut"}));
    // Moves on to frame 2, whose script disables the button; the same click then traces nothing.
    run.player->Tick();
    EXPECT_EQ(click(), std::vector<std::string>{});
}

TEST(ButtonInput, AFocusedButtonHearsTheKeysUntilItIsHidden) {
    ActionWriter a;
    for (const char* handler : {"onSetFocus", "onKillFocus", "onKeyDown", "onKeyUp"}) {
        ActionWriter body;
        body.Push({handler}).Op(op::kTrace);
        a.Push({"b"}).Op(op::kGetVariable).Push({handler}).DefineFunction("", {}, body)
            .Op(op::kSetMember);
    }
    // Runs after the handlers are set, so onSetFocus is heard. The button is the one argument, and
    // Pop discards the call's result.
    a.Push({"b"}).Op(op::kGetVariable).Push({1.0, "Selection"}).Op(op::kGetVariable)
        .Push({"setFocus"}).Op(op::kCallMethod).Op(op::kPop);
    ActionWriter hide;
    hide.Push({"b"}).Op(op::kGetVariable).Push({"_visible", false}).Op(op::kSetMember)
        .Op(op::kStop);
    movie::PlaceObject b = movie::Place(1, 10);
    b.name = "b";
    movie::SwfWriter w;
    w.DefineShape(1, Square(kRed))
        .DefineButton(10, {Record(movie::kButtonUp | movie::kButtonHitTest, 1, 1)})
        .PlaceObject2(b)
        .DoAction(a.Finish())
        .ShowFrame()
        .DoAction(hide.Finish());
    ScriptRun run = PlayOnStage(w, 6);
    run.player->KeyChanged('A', 'a', true);
    run.player->KeyChanged('A', 'a', false);
    // Frame 2 hides the button, which takes its focus away and traces onKillFocus; the key press
    // after it reaches no handler.
    run.player->Tick();
    run.player->KeyChanged('A', 'a', true);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"onSetFocus", "onKeyDown", "onKeyUp",
                                                   "onKillFocus"}));
}

}  // namespace

// Edit texts drawn from what scripts made of them: text and look set by a script, fields made by
// createTextField, variables bound to fields, and measurements that match what is drawn.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/movie/script_test_movie.h"
#include "tests/movie/text_fixtures.h"

namespace {

using namespace script_test;
using namespace text_fixtures;
using movie::EditText;
using movie::Image;
using movie::Rgba;

const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// <target>.<member> = value
void SetMember(ActionWriter& w, const std::string& target, const std::string& member,
               const V& value) {
    w.Push({target}).Op(op::kGetVariable).Push({member, value}).Op(op::kSetMember);
}

// trace(<target>.<member>)
void TraceMember(ActionWriter& w, const std::string& target, const std::string& member) {
    w.Push({target}).Op(op::kGetVariable).Push({member}).Op(op::kGetMember).Op(op::kTrace);
}

// The box font's edit text "field", 20 px high, in a box from 10 to 190 px across and 10 to 90
// px down: its first glyph starts at 12 px, its baseline lies at 28 px.
EditText BoxField(const std::string& text, const std::string& variable = {}) {
    EditText edit = BoxEdit(text);
    edit.multiline = true;
    edit.color = kBlack;
    edit.variableName = variable;
    return edit;
}

struct Shown {
    ScriptRun run;
    Image picture{200, 100};

    void Draw() { run.player->Render(picture, {movie::Quality::Low}); }
    Rgba operator()(int x, int y) const { return At(picture, x, y); }
};

// A movie whose frames each run one script (none when empty), over a placed field.
Shown PlayFrames(const EditText& field, const std::vector<ActionWriter>& frames, int ticks = 0) {
    movie::SwfWriter w;
    w.DefineFont(1, BoxFont(true), true);
    w.DefineEditText(field);
    movie::PlaceObject place = movie::Place(1, 2);
    place.name = "field";
    w.PlaceObject2(place);
    for (const ActionWriter& code : frames) {
        if (!code.Finish().empty()) w.DoAction(code.Finish());
        w.ShowFrame();
    }
    movie::SwfHeader header;
    header.version = 8;
    header.stage = {0, 200 * 20, 0, 100 * 20};
    const auto parsed = movie::ParseMovie(w.Finish(header));
    Shown shown;
    shown.run.player = std::make_unique<movie::MoviePlayer>();
    movie::script::ScriptOutput output;
    output.trace = [lines = &shown.run.lines](const std::string& s) { lines->push_back(s); };
    shown.run.player->SetScriptOutput(output);
    shown.run.player->Load(parsed.movie);
    for (int i = 0; i < ticks; ++i) shown.run.player->Tick();
    shown.Draw();
    return shown;
}

bool Ink(Rgba c) { return c.r < 128 && c.g < 128 && c.b < 128; }

TEST(TextLive, WhatAScriptSetsIsDrawn) {
    const Shown before = PlayFrames(BoxField("I"), {ActionWriter{}});
    ASSERT_TRUE(Ink(before(14, 23)));
    ASSERT_EQ(before(47, 23), kWhite);

    struct Point {
        int x, y;
        Rgba color;
    };
    struct Case {
        const char* name;
        std::function<void(ActionWriter&)> script;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"text", [](ActionWriter& w) { SetMember(w, "field", "text", std::string("AAA")); },
         {{47, 23, kBlack}, {56, 23, kWhite}}},
        {"textColor", [](ActionWriter& w) { SetMember(w, "field", "textColor", 0xFF0000 * 1.0); },
         {{14, 23, kRed}}},
        {"htmlText",
         [](ActionWriter& w) {
             SetMember(w, "field", "html", true);
             SetMember(w, "field", "htmlText",
                       std::string("<p align=\"center\"><font color=\"#00FF00\">A</font></p>"));
         },
         // Centred: the 15 px advance in the 176 px line starts at 92.5 px.
         {{97, 23, kGreen}, {14, 23, kWhite}}},
        {"setTextFormat",
         [](ActionWriter& w) {
             w.Push({std::string("tf"), 0.0, std::string("TextFormat")}).Op(op::kNewObject)
                 .Op(op::kSetVariable);
             SetMember(w, "tf", "align", std::string("right"));
             SetMember(w, "tf", "leftMargin", 30.0);  // right-aligned text ignores it
             w.Push({std::string("tf")}).Op(op::kGetVariable).Push({1.0, std::string("field")})
                 .Op(op::kGetVariable).Push({std::string("setTextFormat")}).Op(op::kCallMethod)
                 .Op(op::kPop);
         },
         // The line ends at 188 px: the 'I' advances 10 px and is 5 px wide.
         {{180, 23, kBlack}, {185, 23, kWhite}, {14, 23, kWhite}}},
        {"background",
         [](ActionWriter& w) {
             SetMember(w, "field", "background", true);
             SetMember(w, "field", "backgroundColor", 0x0000FF * 1.0);
         },
         {{100, 60, kBlue}, {14, 23, kBlack}, {5, 5, kWhite}, {195, 95, kWhite}}},
        {"_visible", [](ActionWriter& w) { SetMember(w, "field", "_visible", false); },
         {{14, 23, kWhite}}},
        // The box shrinks to the text and keeps its right side: the 10 px of "I" and the
        // gutters make 14 px across, the line and the gutters 24 px down.
        {"autoSize",
         [](ActionWriter& w) {
             SetMember(w, "field", "border", true);
             SetMember(w, "field", "autoSize", std::string("right"));
         },
         {{180, 23, kBlack}, {14, 23, kWhite}, {176, 20, kBlack}, {180, 10, kBlack},
          {180, 34, kBlack}, {180, 50, kWhite}, {174, 20, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionWriter script;
        c.script(script);
        const Shown after = PlayFrames(BoxField("I"), {script});
        for (const Point& p : c.points) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(after(p.x, p.y), p.color);
        }
    }
}

TEST(TextLive, ScriptsMeasureWhatIsDrawn) {
    struct Case {
        const char* autoSize;
        const char* x;  // where the player moves the field to keep the side it anchors
        int shift;      // pixels the drawn box moved, its edges drawn on whole pixels
    };
    // The grown box holds the measured text and a 2 px gutter on each side: 49 px across, 24
    // px down, at the left, the right or the middle of the 180 px box.
    const Case cases[] = {{"left", "0", 0}, {"right", "131", 131}, {"center", "65.5", 66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoSize);
        ActionWriter w;
        SetMember(w, "field", "text", std::string("AAA"));
        SetMember(w, "field", "border", true);
        SetMember(w, "field", "autoSize", std::string(c.autoSize));
        for (const char* member : {"textWidth", "textHeight", "_x", "_width", "_height"})
            TraceMember(w, "field", member);
        const Shown shown = PlayFrames(BoxField("I"), {w});
        // Three advances of 15 px; ascent and descent make the line 20 px high.
        EXPECT_EQ(shown.run.lines, (std::vector<std::string>{"45", "20", c.x, "49", "24"}));
        const int left = 10 + c.shift;
        EXPECT_EQ(shown(left + 49, 15), kBlack);
        EXPECT_EQ(shown(left + 51, 15), kWhite);
        EXPECT_EQ(shown(left + 20, 34), kBlack);
        EXPECT_EQ(shown(left + 20, 36), kWhite);
        EXPECT_EQ(shown(left + 37, 23), kBlack);
        EXPECT_EQ(shown(left - 2, 15), kWhite);
    }
}

// Sizes and lengths no field should have still give a box the player can draw, and the movie
// goes on.
TEST(TextLive, HostileSizesStayBounded) {
    ActionWriter w;
    SetMember(w, "field", "html", true);
    SetMember(w, "field", "autoSize", std::string("center"));
    SetMember(w, "field", "background", true);
    SetMember(w, "field", "htmlText",
              "<font size=\"1e12\">" + std::string(2000, 'A') + "</font>");
    TraceMember(w, "field", "_width");
    w.Push({std::string("after")}).Op(op::kTrace);
    const Shown shown = PlayFrames(BoxField("I"), {w});
    ASSERT_EQ(shown.run.lines.size(), 2u);
    EXPECT_GT(std::stod(shown.run.lines[0]), 1e6);
    EXPECT_EQ(shown.run.lines[1], "after");
}

TEST(TextLive, BoundVariablesAreShownEachFrame) {
    for (const char* path : {"score", "_root.score", "/:score"}) {
        SCOPED_TRACE(path);
        ActionWriter first, second;
        first.Push({std::string("score"), std::string("AAA")}).Op(op::kSetVariable);
        second.Push({std::string("score"), std::string("I")}).Op(op::kSetVariable);
        Shown shown = PlayFrames(BoxField("", path), {first, second});
        EXPECT_EQ(shown(47, 23), kBlack);
        shown.run.player->Tick();
        shown.Draw();
        EXPECT_EQ(shown(47, 23), kWhite);
        EXPECT_EQ(shown(14, 23), kBlack);
    }
    // A variable never set leaves the field's own text.
    const Shown unset = PlayFrames(BoxField("I", "nothing"), {ActionWriter{}});
    EXPECT_EQ(unset(14, 23), kBlack);
}

TEST(TextLive, CreatedFieldsAreDrawnWithTheirBoxAndText) {
    ActionWriter w;
    w.Push({40.0, 100.0, 30.0, 20.0, 1.0, std::string("made"), 6.0, std::string("_root")})
        .Op(op::kGetVariable).Push({std::string("createTextField")}).Op(op::kCallMethod)
        .Op(op::kPop);
    SetMember(w, "made", "background", true);
    SetMember(w, "made", "backgroundColor", 0xFFFF00 * 1.0);
    SetMember(w, "made", "border", true);
    SetMember(w, "made", "borderColor", 0xFF0000 * 1.0);
    SetMember(w, "made", "text", std::string("Hello"));
    const Shown shown = PlayFrames(BoxField(""), {w});
    // The box runs from 20 to 120 px across and 30 to 70 px down.
    EXPECT_EQ(shown(110, 65), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(shown(20, 50), kRed);
    EXPECT_EQ(shown(60, 30), kRed);
    EXPECT_EQ(shown(15, 50), kWhite);
    EXPECT_EQ(shown(60, 75), kWhite);
    // Twelve-point text on the first line, in the default black.
    int ink = 0, inkBelow = 0;
    for (int y = 31; y < 70; ++y) {
        for (int x = 21; x < 120; ++x) {
            if (Ink(shown(x, y))) ++(y < 52 ? ink : inkBelow);
        }
    }
    EXPECT_GT(ink, 30);
    EXPECT_EQ(inkBelow, 0);
}

}  // namespace

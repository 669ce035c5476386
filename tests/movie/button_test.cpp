// Buttons as the parser keeps them and the player shows them: the up state drawn like a small
// sprite, the other states and the hit area kept, DefineButtonCxform on the first kind, and the
// actions with the transitions they answer.

#include <gtest/gtest.h>

#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

ShapeBuilder Square(Rgba color, int32_t size = 200) {
    ShapeBuilder s;
    s.Fill1(s.AddFill(SolidFill(color))).Rectangle(0, 0, size, size);
    return s;
}

ButtonRecord Record(uint8_t states, uint16_t character, uint16_t depth, double x) {
    ButtonRecord r;
    r.states = states;
    r.characterId = character;
    r.depth = depth;
    r.matrix = Translation(x * 20, 0);
    return r;
}

struct Shown {
    std::shared_ptr<const Movie> movie;
    Image image{40, 10};
};

// A 40 x 10 stage holding button 10 at the origin.
Shown Show(SwfWriter defs, uint8_t version = 10) {
    defs.PlaceObject2(Place(1, 10)).ShowFrame();
    SwfHeader header;
    header.version = version;
    header.stage = {0, 800, 0, 200};
    auto parsed = ParseMovie(defs.Finish(header));
    EXPECT_TRUE(parsed.result.ok);
    Shown shown;
    shown.movie = parsed.movie;
    MoviePlayer player;
    player.Load(parsed.movie);
    player.Render(shown.image, {Quality::High});
    return shown;
}

Rgba At(const Image& image, int x, int y) {
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(Button, UpStateIsShownWithItsMatricesAndTheOtherStatesAreKept) {
    ButtonRecord over = Record(kButtonOver | kButtonDown, 2, 2, 0);
    ButtonRecord hit = Record(kButtonHitTest, 1, 3, 0);
    hit.matrix.a = 4;  // a wide hit area, never drawn
    SwfWriter w;
    w.DefineShape(1, Square(kRed))
        .DefineShape(2, Square(kBlue))
        .DefineButton(10, {Record(kButtonUp, 1, 1, 20), over, hit});
    const Shown shown = Show(std::move(w));
    EXPECT_EQ(At(shown.image, 5, 5), kWhite);
    EXPECT_EQ(At(shown.image, 25, 5), kRed);
    const Button* button = std::get_if<Button>(shown.movie->Find(10));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->records.size(), 3u);
    EXPECT_EQ(button->records[2].states, kButtonHitTest);
    EXPECT_EQ(button->records[2].matrix.a, 4);
    EXPECT_EQ(button->upState.timeline.frames.at(0).displayTags.size(), 1u);
}

TEST(Button, RecordColourTransformsAndButtonCxformTintTheUpState) {
    ButtonRecord tinted = Record(kButtonUp, 1, 1, 0);
    tinted.colorTransform.mul[0] = 0;
    tinted.colorTransform.add[2] = 255;
    ColorTransform toGreen;
    toGreen.mul[0] = 0;
    toGreen.add[1] = 255;
    SwfWriter w;
    w.DefineShape(1, Square(kRed))
        .DefineButton(10, {tinted})  // DefineButton2, with its transform
        .DefineButton(11, {Record(kButtonUp, 1, 1, 10)}, /*version2=*/false)
        .DefineButtonCxform(11, toGreen)
        .DefineButtonCxform(10, toGreen)  // a DefineButton2 keeps its own
        .PlaceObject2(Place(2, 11));
    const Shown shown = Show(std::move(w));
    EXPECT_EQ(At(shown.image, 5, 5), kBlue);
    EXPECT_EQ(At(shown.image, 15, 5), (Rgba{0, 255, 0, 255}));
}

TEST(Button, FiltersAndBlendModesOfVersion8RecordsAreReadPastAndKept) {
    ButtonRecord r = Record(kButtonUp, 1, 1, 0);
    r.filterData = std::vector<uint8_t>{1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 0x10};  // one blur
    r.blendMode = 3;
    SwfWriter w;
    w.DefineShape(1, Square(kRed)).DefineButton(10, {r, Record(kButtonUp, 1, 2, 20)});
    const Shown shown = Show(std::move(w), 8);
    const Button* button = std::get_if<Button>(shown.movie->Find(10));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->records.size(), 2u);
    EXPECT_EQ(button->records[0].blendMode, 3);
    EXPECT_EQ(button->records[0].filterData, r.filterData);
    EXPECT_EQ(At(shown.image, 25, 5), kRed);
}

TEST(Button, MalformedRecordsLeaveTheButtonOutAndTheRestOfTheFrameDrawn) {
    SwfWriter w;
    w.DefineShape(1, Square(kRed, 800));
    // A record cut off after its character id, with no end flag.
    const std::vector<uint8_t> cut = {10, 0, 0, 0, 0, kButtonUp, 1, 0};
    w.Tag(tag::kDefineButton2, cut).PlaceObject2(Place(2, 1));
    const Shown shown = Show(std::move(w));
    EXPECT_EQ(shown.movie->Find(10), nullptr);
    EXPECT_EQ(At(shown.image, 5, 5), kRed);
}

TEST(Button, ConditionActionsAreReadWithTheirTransitionsAndKeyCodes) {
    // DefineButton2 10: one record (up and hit, shape 1), then two BUTTONCONDACTIONs: release
    // inside or key 'a' (stop), and the last, IdleToOverUp and OverDownToIdle (play).
    const std::vector<uint8_t> body = {10, 0, 0, 10, 0,                   // id, menu, offset
                                       0x09, 1, 0, 1, 0, 0, 0, 0,         // record, end
                                       6, 0, 0x08, 0xc2, 0x07, 0x00,      // 97 << 9 | 0x08
                                       0, 0, 0x01, 0x01, 0x06, 0x00};
    std::vector<uint8_t> cut = body;
    cut[13] = 40;  // the first action claims more than the tag holds
    for (const auto& [bytes, actions] : {std::pair{body, 2u}, std::pair{cut, 0u}}) {
        SwfWriter w;
        w.DefineShape(1, Square(kRed)).Tag(tag::kDefineButton2, bytes);
        const Shown shown = Show(std::move(w));
        const Button* button = std::get_if<Button>(shown.movie->Find(10));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(At(shown.image, 5, 5), kRed);
        ASSERT_EQ(button->actions.size(), actions);
        if (actions == 0) continue;
        EXPECT_EQ(button->actions[0].conditions, kCondOverDownToOverUp);
        EXPECT_EQ(button->actions[0].keyCode, 'a');
        EXPECT_EQ(*button->actions[0].code, (std::vector<uint8_t>{0x07, 0x00}));
        EXPECT_EQ(button->actions[1].conditions, kCondIdleToOverUp | kCondOverDownToIdle);
        EXPECT_EQ(button->actions[1].keyCode, 0);
        EXPECT_EQ(*button->actions[1].code, (std::vector<uint8_t>{0x06, 0x00}));
    }
}

}  // namespace
}  // namespace movie

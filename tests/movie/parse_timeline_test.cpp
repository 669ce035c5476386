/*
 * Writes timelines with SwfWriter, parses them back and checks the frames, placements, labels,
 * action blocks and tag counts. Parse takes a writer to a finished movie, and PlaceAt picks one
 * placement from a frame's display list, which keeps placements and removals in file order.
 * Malformed tags are built by hand with BitWriter to show what is dropped and what is kept. The
 * last test lowers one parser limit at a time to show that exceeding it fails the load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

using Bytes = std::vector<uint8_t>;

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. Callers
// must therefore check the pointer before using it.
std::shared_ptr<const Movie> Parse(const SwfWriter& w) {
    ParsedMovie parsed = ParseMovie(w.Finish());
    EXPECT_TRUE(parsed.result);
    return parsed.movie;
}

// Throws, and so fails the test, when the index is out of range or the tag there is a removal.
const PlaceObject& PlaceAt(const Frame& frame, size_t i) {
    return std::get<PlaceObject>(frame.displayTags.at(i));
}

void ExpectSameTransform(const ColorTransform& got, const ColorTransform& want) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(got.mul[i], want.mul[i]) << i;
        EXPECT_DOUBLE_EQ(got.add[i], want.add[i]) << i;
    }
}

// Filters of three kinds whose lengths depend on counts inside them.
Bytes SampleFilters() {
    BitWriter w;
    w.U8(3);
    w.U8(1);  // blur
    w.U32(0x20000);
    w.U32(0x20000);
    w.U8(0x08);
    w.U8(4);  // gradient glow, two colours
    w.U8(2);
    for (int i = 0; i < 2; ++i) w.WriteRgba({1, 2, 3, 4});
    // One ratio byte for each of the two colours; the count written above sets the length of both
    // lists.
    w.U8(0);
    w.U8(255);
    for (int i = 0; i < 4; ++i) w.U32(0x10000);
    w.U16(0x100);
    w.U8(0x11);
    w.U8(5);  // convolution 3 x 2
    w.U8(3);
    w.U8(2);
    // Two fixed values, divisor and bias, come before the 3 x 2 = 6 kernel values. A parser that
    // takes the wrong count here loses its place in everything after the filters.
    for (int i = 0; i < 2 + 6; ++i) w.U32(0x3f800000);
    w.WriteRgba({0, 0, 0, 0});
    w.U8(0x02);
    return w.Take();
}

TEST(ParseTimeline, PlacementsKeepEveryField) {
    PlaceObject full;
    full.depth = 7;
    full.characterId = 3;
    full.matrix = Matrix{1.5, -0.5, 0.25, 0.75, -400, 1234};
    full.colorTransform = ColorTransform{{0.5, 1, 2, 0.25}, {-20, 0, 255, 10}};
    full.ratio = 65535;
    full.name = "clip_1";
    full.clipDepth = 20;
    // Copies the PlaceObject2 fields and then adds those only PlaceObject3 can carry, so one loop
    // below can check the shared fields of both.
    PlaceObject three = full;
    three.blendMode = 3;
    three.filterData = SampleFilters();
    three.cacheAsBitmap = true;
    three.visible = false;
    three.backgroundColor = Rgba{9, 8, 7, 6};
    three.className = "Ball";
    // Changes the object already at depth 7, so it names no character.
    PlaceObject move;
    move.depth = 7;
    move.move = true;
    move.matrix = Translation(20, 0);

    SwfWriter w;
    // The order of these calls fixes the positions 0 to 6 used in the checks below.
    w.PlaceObject2(full)
        .PlaceObject3(three)
        .PlaceObject2(move)
        .PlaceObject1(4, 2, Translation(-5, 6), ColorTransform{{2, 1, 0.5, 1}, {1, 2, 3, 0}})
        .PlaceObject1(5, 3)
        .RemoveObject1(4, 2)
        .RemoveObject2(7)
        .ShowFrame();
    auto movie = Parse(w);
    ASSERT_TRUE(movie);
    const Frame& f = movie->root.frames.at(0);
    ASSERT_EQ(f.displayTags.size(), 7u);

    for (size_t i : {0, 1}) {
        SCOPED_TRACE(i);
        const PlaceObject& p = PlaceAt(f, i);
        EXPECT_EQ(p.depth, 7);
        EXPECT_FALSE(p.move);
        EXPECT_EQ(p.characterId, 3);
        EXPECT_EQ(p.matrix, full.matrix);
        ASSERT_TRUE(p.colorTransform);
        ExpectSameTransform(*p.colorTransform, *full.colorTransform);
        EXPECT_EQ(p.ratio, 65535);
        EXPECT_EQ(p.name, "clip_1");
        EXPECT_EQ(p.clipDepth, 20);
    }
    // Fields that PlaceObject2 cannot carry stay unset instead of taking a default value.
    EXPECT_FALSE(PlaceAt(f, 0).blendMode);
    EXPECT_FALSE(PlaceAt(f, 0).filterData);
    const PlaceObject& p3 = PlaceAt(f, 1);
    EXPECT_EQ(p3.blendMode, 3);
    // The filters are kept as raw bytes. They come between other fields, so the parser must still
    // work out their exact length to read what follows.
    EXPECT_EQ(p3.filterData, three.filterData);
    EXPECT_EQ(p3.cacheAsBitmap, true);
    EXPECT_EQ(p3.visible, false);
    EXPECT_EQ(p3.backgroundColor, (Rgba{9, 8, 7, 6}));
    EXPECT_EQ(p3.className, "Ball");

    const PlaceObject& moved = PlaceAt(f, 2);
    EXPECT_TRUE(moved.move);
    // An absent field has to remain distinguishable from a zero one, or a move would overwrite
    // what the object already has.
    EXPECT_FALSE(moved.characterId);
    EXPECT_EQ(moved.matrix, Translation(20, 0));
    EXPECT_FALSE(moved.colorTransform);

    const PlaceObject& one = PlaceAt(f, 3);
    // The first argument of PlaceObject1 is the character and the second the depth; RemoveObject1
    // takes the same order.
    EXPECT_EQ(std::tie(*one.characterId, one.depth), std::tuple(4, 2));
    EXPECT_EQ(one.matrix, Translation(-5, 6));
    ASSERT_TRUE(one.colorTransform);
    ExpectSameTransform(*one.colorTransform, ColorTransform{{2, 1, 0.5, 1}, {1, 2, 3, 0}});
    EXPECT_FALSE(PlaceAt(f, 4).colorTransform);

    const auto& remove1 = std::get<RemoveObject>(f.displayTags[5]);
    EXPECT_EQ(std::tie(remove1.depth, *remove1.characterId), std::tuple(2, 4));
    const auto& remove2 = std::get<RemoveObject>(f.displayTags[6]);
    EXPECT_EQ(remove2.depth, 7);
    EXPECT_FALSE(remove2.characterId);
}

TEST(ParseTimeline, OddPlacementsAreReadSafely) {
    // Clip actions close a PlaceObject2 and need not be understood to read the fields before.
    BitWriter clip;
    clip.U8(0x80 | 0x20 | 0x02);  // clip actions, name, character
    clip.U16(4);
    clip.U16(9);
    clip.String("inst");
    clip.Bytes(Bytes{0, 0, 0x01, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x96});  // junk events
    // A filter of unknown kind makes the rest unreadable: the placement is dropped.
    BitWriter unknownFilter;
    // The second flag byte announces a filter list; the five raw bytes below give a count of 1 and
    // then the kind, 42.
    unknownFilter.U8(0x02);
    unknownFilter.U8(0x01);
    unknownFilter.U16(5);
    unknownFilter.U16(9);
    unknownFilter.Bytes(Bytes{1, 42, 0, 0, 0});
    // A name without its terminating zero.
    BitWriter unterminated;
    unterminated.U8(0x20);
    unterminated.U16(6);
    unterminated.Bytes(Bytes{'a', 'b'});
    // Flagged trailing bytes that the tag leaves out.
    BitWriter shortTail;
    shortTail.U8(0x02);
    // Both flags are set, but only the blend mode byte follows, so the tag ends where the cache
    // byte should be.
    shortTail.U8(0x02 | 0x04);  // blend mode, cache as bitmap
    shortTail.U16(8);
    shortTail.U16(9);
    shortTail.U8(5);

    SwfWriter w;
    w.Tag(tag::kPlaceObject2, clip.Take())
        .Tag(tag::kPlaceObject3, unknownFilter.Take())
        .Tag(tag::kPlaceObject2, unterminated.Take())
        .Tag(tag::kPlaceObject3, shortTail.Take())
        .Tag(tag::kRemoveObject2, Bytes{1})
        .ShowFrame();
    auto movie = Parse(w);
    ASSERT_TRUE(movie);
    const Frame& f = movie->root.frames.at(0);
    // Five display tags went in. The unknown filter, the unterminated name and the removal with
    // one byte for its 16-bit depth are dropped, and the other two keep their order.
    ASSERT_EQ(f.displayTags.size(), 2u);
    EXPECT_EQ(PlaceAt(f, 0).depth, 4);
    EXPECT_EQ(PlaceAt(f, 0).name, "inst");
    EXPECT_EQ(PlaceAt(f, 0).characterId, 9);
    EXPECT_EQ(PlaceAt(f, 1).depth, 8);
    EXPECT_EQ(PlaceAt(f, 1).blendMode, 5);
    EXPECT_FALSE(PlaceAt(f, 1).cacheAsBitmap);
}

// Covers how tags are grouped into frames: a tag belongs to the frame that the next ShowFrame
// closes, and tags left over at the end form a frame of their own.
TEST(ParseTimeline, FramesLabelsAndActions) {
    SwfWriter w;
    w.FrameLabel("Intro")
        .DoAction({StopAction(), PlayAction()})
        .ShowFrame()
        .FrameLabel("anchor", true)
        .DoAction(
            {GotoFrameAction(300), GotoLabelAction("Intro"), NextFrameAction(), PrevFrameAction()})
        .ShowFrame()
        .FrameLabel("Intro")  // a second use of a label does not move it
        .FrameLabel("INTRO")
        .ShowFrame()
        .PlaceObject2(Place(1, 1));  // a last frame without ShowFrame
    auto movie = Parse(w);
    ASSERT_TRUE(movie);
    const Timeline& t = movie->root;
    ASSERT_EQ(t.frames.size(), 4u);
    EXPECT_EQ(t.frames[0].label, "Intro");
    EXPECT_EQ(t.frames[1].label, "anchor");
    // This frame was labelled twice, and the later label is the one it shows.
    EXPECT_EQ(t.frames[2].label, "INTRO");
    EXPECT_EQ(t.frames[3].displayTags.size(), 1u);

    // Frame 2 also used this label, but the lookup keeps the first frame that had it.
    EXPECT_EQ(t.FrameOfLabel("Intro"), 0u);
    EXPECT_EQ(t.FrameOfLabel("INTRO"), 2u);   // an exact match comes first
    EXPECT_EQ(t.FrameOfLabel("Anchor"), 1u);  // otherwise case does not matter
    EXPECT_EQ(t.FrameOfLabel("missing"), std::nullopt);

    // Each DoAction is kept whole, as written, with its place among the frame's display tags.
    ASSERT_EQ(t.frames[0].actions.size(), 1u);
    EXPECT_EQ(*t.frames[0].actions[0].code, EncodeActions({StopAction(), PlayAction()}));
    ASSERT_EQ(t.frames[1].actions.size(), 1u);
    EXPECT_EQ(*t.frames[1].actions[0].code,
              EncodeActions({GotoFrameAction(300), GotoLabelAction("Intro"), NextFrameAction(),
                             PrevFrameAction()}));
    // The block comes before any display tag of its frame, so the count is 0.
    EXPECT_EQ(t.frames[1].actions[0].afterTags, 0u);
}

TEST(ParseTimeline, ActionBlocksKeepTheirBytesAndPlaceAmongDisplayTags) {
    const Bytes body = {0x96, 0x03, 0x00, 0x07, 0x06, 0x00, 0x0b, 0x07, 0x00};
    // A tag whose action length runs past its end is kept as it is: the engine checks lengths.
    const Bytes cut = {0x07, 0x81, 0x09, 0x00, 0x05};
    SwfWriter w;
    w.Tag(tag::kDoAction, body)
        .PlaceObject2(Place(1, 1))
        .Tag(tag::kDoAction, cut)
        .ShowFrame()
        .DoInitAction(1, body)
        .ShowFrame();
    auto movie = Parse(w);
    ASSERT_TRUE(movie);
    // The code bytes are compared whole, so the parser may neither decode nor trim them.
    const auto& a = movie->root.frames.at(0).actions;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(*a[0].code, body);
    EXPECT_EQ(a[0].afterTags, 0u);
    EXPECT_EQ(*a[1].code, cut);
    // One placement comes before this block in the frame, so its actions run after that tag takes
    // effect.
    EXPECT_EQ(a[1].afterTags, 1u);
    // Init actions go into a list of their own, with the id of the sprite they belong to, and do
    // not appear among the frame's ordinary actions.
    const auto& init = movie->root.frames.at(1).initActions;
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].spriteId, 1u);
    EXPECT_EQ(*init[0].code, body);
}

TEST(ParseTimeline, SpritesHaveTheirOwnTimelineOfControlTagsOnly) {
    SwfWriter inner;
    inner.SetBackgroundColor({1, 1, 1, 255});        // not a sprite's business
    inner.DefineSprite(6, SwfWriter().ShowFrame());  // no sprites inside sprites
    inner.PlaceObject2(Place(1, 1))
        .FrameLabel("spin")
        .ShowFrame()
        .DoAction({StopAction()})
        .RemoveObject2(1)
        .ShowFrame();
    SwfWriter w;
    // The 2 is the frame count stated in the sprite's header, which is kept apart from the frames
    // actually read.
    w.DefineSprite(5, inner, 2).PlaceObject2(Place(1, 5)).ShowFrame();
    auto movie = Parse(w);
    ASSERT_TRUE(movie);
    const Sprite* sprite = std::get_if<Sprite>(movie->Find(5));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->id, 5);
    EXPECT_EQ(sprite->headerFrameCount, 2);
    const Timeline& t = sprite->timeline;
    ASSERT_EQ(t.frames.size(), 2u);
    EXPECT_EQ(t.FrameOfLabel("spin"), 0u);
    EXPECT_EQ(t.frames[0].displayTags.size(), 1u);
    EXPECT_EQ(t.frames[1].actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RemoveObject>(t.frames[1].displayTags.at(0)));
    // The nested definition is skipped as a whole, so its id is not registered for the movie
    // either.
    EXPECT_EQ(movie->Find(6), nullptr);
    EXPECT_FALSE(movie->background);
    EXPECT_EQ(movie->root.frames.size(), 1u);
    EXPECT_FALSE(movie->root.FrameOfLabel("spin"));
    // Counts cover every timeline (the skipped sprite's own tags are never read).
    EXPECT_EQ(movie->tagCounts.at(tag::kShowFrame), 3u);
    // Both definitions count, even the skipped one. The three ShowFrame tags above are two from
    // sprite 5 and one from the root.
    EXPECT_EQ(movie->tagCounts.at(tag::kDefineSprite), 2u);
}

// Unknown tags are stepped over by their stated length. If the parser read into the body of tag
// 1000, the frame count would rise above 1.
TEST(ParseTimeline, UnknownTagsAreCountedAndSkipped) {
    SwfWriter w;
    w.Tag(tag::kFileAttributes, Bytes{0x08, 0, 0, 0})
        .SetBackgroundColor({10, 20, 30, 255})
        .Tag(1000, Bytes(100, 0x40), true)  // looks like ShowFrames inside
        .SetBackgroundColor({99, 99, 99, 255})
        .ShowFrame()
        .End()
        .ShowFrame();  // after End: not part of the movie
    auto movie = Parse(w);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->root.frames.size(), 1u);
    // The first background colour stands; the second one is ignored.
    EXPECT_EQ(movie->background, (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(movie->tagCounts.at(1000), 1u);
    EXPECT_EQ(movie->tagCounts.at(tag::kFileAttributes), 1u);
    EXPECT_EQ(movie->tagCounts.at(tag::kShowFrame), 1u);
}

// The movie holds exactly ten frames, placements, actions and labels, so a limit of 9 must fail
// and a limit of 10 must pass.
TEST(ParseTimeline, BudgetsBoundFramesPlacementsAndActions) {
    SwfWriter w;
    for (int i = 0; i < 10; ++i) {
        // Appended rather than `"f" + std::to_string(i)`, which GCC 12 at -O3 takes for an
        // overlapping copy and stops the optimised build with a false -Wrestrict.
        std::string label = "f";
        label += std::to_string(i);
        w.FrameLabel(label).PlaceObject2(Place(1, 1)).DoAction({StopAction()}).ShowFrame();
    }
    struct Case {
        // A pointer to member lets one loop set a different limit for each case.
        size_t ParseLimits::*budget;
        const wchar_t* mentions;
    };
    const Case cases[] = {
        {&ParseLimits::maxFrames, L"frames"},
        {&ParseLimits::maxDisplayTags, L"placements"},
        {&ParseLimits::maxActions, L"actions"},
        {&ParseLimits::maxLabels, L"labels"},
        // Ten of each of the above, a few hundred bytes apiece.
        {&ParseLimits::maxModelBytes, L"memory"},
    };
    for (const Case& c : cases) {
        // Starts from the default limits each time, so only the budget under test can cause the
        // failure.
        ParseLimits limits;
        const bool memory = c.budget == &ParseLimits::maxModelBytes;
        // The memory budget counts bytes, not items, so it needs its own pair of values: 2000 is
        // too little for this movie and 100,000 is enough.
        limits.*c.budget = memory ? 2000 : 9;
        ParsedMovie parsed = ParseMovie(w.Finish(), limits);
        EXPECT_FALSE(parsed.result);
        EXPECT_NE(parsed.result.reason.find(c.mentions), std::wstring::npos);
        limits.*c.budget = memory ? 100'000 : 10;
        EXPECT_TRUE(ParseMovie(w.Finish(), limits).result);
    }
}

}  // namespace
}  // namespace movie

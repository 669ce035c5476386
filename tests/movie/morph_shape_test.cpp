// Shape tweens: written by our writer, read back, mixed at a ratio, and drawn as the shape they
// stand for at that ratio.

#include <gtest/gtest.h>

#include <vector>

#include "movie/morph/morph_shape.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"
#include "render_fixtures.h"

namespace {

using namespace movie;
using render_fixtures::kBlue;
using render_fixtures::kRed;

struct Tween {
    ShapeBuilder start, end;
};

// A red square at the left that becomes a blue, wider box at the right with a curved top, its
// outline growing from 20 to 60 twips.
Tween SquareToBox() {
    Tween t;
    LineStyle thin = SolidLine(20, kRed);
    LineStyle thick = SolidLine(60, kBlue);
    t.start.Fill1(t.start.AddFill(SolidFill(kRed))).Line(t.start.AddLine(thin));
    t.start.MoveTo(0, 0).LineTo(2000, 0).LineTo(2000, 2000).LineTo(0, 2000).LineTo(0, 0);
    t.end.AddFill(SolidFill(kBlue));
    t.end.AddLine(thick);
    t.end.MoveTo(4000, 0).CurveTo(6000, -1000, 8000, 0).LineTo(8000, 2000).LineTo(4000, 2000)
        .LineTo(4000, 0);
    return t;
}

std::shared_ptr<const Movie> ParsedTween(const Tween& t, bool version2) {
    SwfWriter w;
    w.DefineMorphShape(1, t.start, t.end, version2);
    PlaceObject place = Place(1, 1);
    place.ratio = 0;
    w.PlaceObject2(place).ShowFrame();
    ParsedMovie parsed = ParseMovie(w.Finish());
    EXPECT_TRUE(parsed.result.ok);
    return parsed.movie;
}

TEST(MorphShapeTest, ReadsBackStylesAndEdgesOfBothEnds) {
    for (const bool version2 : {false, true}) {
        SCOPED_TRACE(version2 ? "DefineMorphShape2" : "DefineMorphShape");
        const auto movie = ParsedTween(SquareToBox(), version2);
        ASSERT_TRUE(movie);
        const auto* morph = std::get_if<MorphShape>(movie->Find(1));
        ASSERT_NE(morph, nullptr);
        ASSERT_EQ(morph->start.fills.size(), 1u);
        EXPECT_EQ(morph->start.fills[0].color, kRed);
        EXPECT_EQ(morph->end.fills[0].color, kBlue);
        ASSERT_EQ(morph->start.lines.size(), 1u);
        EXPECT_EQ(morph->start.lines[0].width, 20);
        EXPECT_EQ(morph->end.lines[0].width, 60);
        ASSERT_EQ(morph->start.edges.size(), 4u);
        ASSERT_EQ(morph->end.edges.size(), 4u);
        EXPECT_FALSE(morph->start.edges[0].curved);
        EXPECT_TRUE(morph->end.edges[0].curved);
        EXPECT_EQ(morph->end.edges[0].cx, 6000);
        EXPECT_EQ(morph->end.edges[0].cy, -1000);
        EXPECT_EQ(morph->end.edges[2].x1, 4000);
        // The end edges carry the styles of the start edges they pair with.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(morph->end.edges[i].fill1, morph->start.edges[i].fill1);
            EXPECT_EQ(morph->end.edges[i].line, 1u);
        }
    }
}

TEST(MorphShapeTest, MixesEveryStyleAndEdgeByTheRatio) {
    const auto movie = ParsedTween(SquareToBox(), true);
    ASSERT_TRUE(movie);
    const auto& morph = std::get<MorphShape>(*movie->Find(1));
    Shape at;
    MorphAt(morph, 0, at);
    EXPECT_EQ(at.fills[0].color, kRed);
    EXPECT_EQ(at.edges[1].x0, 2000);
    MorphAt(morph, 65535, at);
    EXPECT_EQ(at.fills[0].color, kBlue);
    EXPECT_EQ(at.lines[0].width, 60);
    EXPECT_EQ(at.edges[1].x0, 8000);
    MorphAt(morph, 32768, at);
    // Halfway, give or take a hair; colours lose their fractions.
    EXPECT_EQ(at.fills[0].color, (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(at.lines[0].width, 40);
    EXPECT_EQ(at.edges[1].x0, 5000);
    // The straight top meets the curved one as a curve whose control point starts halfway.
    EXPECT_TRUE(at.edges[0].curved);
    EXPECT_EQ(at.edges[0].cx, (1000 + 6000 + 1) / 2);
    EXPECT_EQ(at.edges[0].cy, -500);
    EXPECT_EQ(at.edges.size(), 4u);
}

// A placed tween looks exactly like a plain shape of its geometry at that ratio.
TEST(MorphShapeTest, DrawsAsTheShapeOfItsRatio) {
    Tween t;
    t.start.Fill1(t.start.AddFill(SolidFill(kRed))).Rectangle(0, 0, 2000, 2000);
    t.end.AddFill(SolidFill(kBlue));
    t.end.Rectangle(4000, 1000, 3000, 3000);
    ShapeBuilder middle;
    middle.Fill1(middle.AddFill(SolidFill({127, 0, 127, 255}))).Rectangle(2000, 500, 2500, 2500);

    SwfWriter tweened, plain;
    tweened.DefineMorphShape(1, t.start, t.end);
    PlaceObject place = Place(1, 1);
    place.ratio = 32768;
    tweened.PlaceObject2(place).ShowFrame();
    plain.DefineShape(1, middle).PlaceObject2(Place(1, 1)).ShowFrame();

    std::vector<Image> pictures;
    for (const SwfWriter* w : {&tweened, &plain}) {
        ParsedMovie parsed = ParseMovie(w->Finish());
        ASSERT_TRUE(parsed.result.ok);
        TimelineState root;
        root.timeline = &parsed.movie->root;
        DisplayObject& o = root.objects[1];
        o.characterId = 1;
        o.character = parsed.movie->Find(1);
        o.ratio = 32768;
        Image image(275, 200);
        RenderFrame(*parsed.movie, root, image, {Quality::High});
        pictures.push_back(std::move(image));
    }
    EXPECT_EQ(render_fixtures::At(pictures[0], 80, 40), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(render_fixtures::At(pictures[1], 80, 40), (Rgba{127, 0, 127, 255}));
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
}

TEST(MorphShapeTest, ABodyCutShortDefinesNothing) {
    const Tween t = SquareToBox();
    const std::vector<uint8_t> body = t.start.EncodeMorph(1, t.end, false);
    // Cut in its bounds, before its offset, in its styles.
    for (const size_t keep : {size_t{2}, size_t{10}, size_t{21}, size_t{30}}) {
        SwfWriter w;
        w.Tag(tag::kDefineMorphShape, std::span(body.data(), keep), true);
        w.ShowFrame();
        ParsedMovie parsed = ParseMovie(w.Finish());
        ASSERT_TRUE(parsed.result.ok) << keep;
        EXPECT_EQ(parsed.movie->Find(1), nullptr) << keep;
    }
}

}  // namespace

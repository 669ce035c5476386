/*
 * Writes shape definitions into small movies, parses them back and compares the resulting styles,
 * edges, bounds and style groups with what went in. Well-formed shapes come from ShapeBuilder,
 * while bodies that need exact or broken bits are put together with BitWriter and wrapped in a raw
 * tag. The ExpectSame helpers compare styles field by field, and ParseOneShape fetches one shape
 * from a movie that the caller keeps alive. Fill and line indexes count from 1 across the whole
 * shape, with 0 for none, which many of the expected numbers rely on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

using Bytes = std::vector<uint8_t>;

// The returned shape belongs to the movie stored in keep, so keep must outlive the pointer. The
// result is null when the load fails, when the id is not defined and when the character is of
// another kind.
const Shape* ParseOneShape(const SwfWriter& w, uint16_t id, ParsedMovie& keep) {
    keep = ParseMovie(w.Finish());
    if (!keep.result) return nullptr;
    return std::get_if<Shape>(keep.movie->Find(id));
}

// Scale and skew are stored as 16.16 fixed point, in steps of about 0.000015, so they get a
// tolerance. The translation is whole units and must match exactly.
void ExpectSameMatrix(const Matrix& a, const Matrix& b) {
    EXPECT_NEAR(a.a, b.a, 1e-4);
    EXPECT_NEAR(a.b, b.b, 1e-4);
    EXPECT_NEAR(a.c, b.c, 1e-4);
    EXPECT_NEAR(a.d, b.d, 1e-4);
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
}

void ExpectSameFill(const FillStyle& got, const FillStyle& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.bitmapId, want.bitmapId);
    // A solid fill carries no matrix in the file, so there is nothing to compare for it.
    if (want.kind != FillKind::Solid) ExpectSameMatrix(got.matrix, want.matrix);
    EXPECT_EQ(got.gradient.spread, want.gradient.spread);
    EXPECT_EQ(got.gradient.interpolation, want.gradient.interpolation);
    EXPECT_DOUBLE_EQ(got.gradient.focalPoint, want.gradient.focalPoint);
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(got.gradient.stops.size(), want.gradient.stops.size());
    for (size_t i = 0; i < want.gradient.stops.size(); ++i) {
        EXPECT_EQ(got.gradient.stops[i].ratio, want.gradient.stops[i].ratio);
        EXPECT_EQ(got.gradient.stops[i].color, want.gradient.stops[i].color);
    }
}

void ExpectSameLine(const LineStyle& got, const LineStyle& want) {
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.startCap, want.startCap);
    EXPECT_EQ(got.endCap, want.endCap);
    EXPECT_EQ(got.join, want.join);
    EXPECT_DOUBLE_EQ(got.miterLimit, want.miterLimit);
    EXPECT_EQ(got.noHScale, want.noHScale);
    EXPECT_EQ(got.noVScale, want.noVScale);
    EXPECT_EQ(got.pixelHinting, want.pixelHinting);
    EXPECT_EQ(got.noClose, want.noClose);
    // Both sides must agree before got.fill is dereferenced, as the next line tests only
    // want.fill.
    ASSERT_EQ(got.fill.has_value(), want.fill.has_value());
    if (want.fill) ExpectSameFill(*got.fill, *want.fill);
}

// Spreads the ratios evenly over 0 to 255: three stops get 0, 127 and 255, and the middle one has
// red 127 and green 128. The max keeps a single stop from dividing by zero.
std::vector<GradientStop> Stops(int count, uint8_t alpha) {
    std::vector<GradientStop> stops;
    for (int i = 0; i < count; ++i) {
        uint8_t v = static_cast<uint8_t>(i * 255 / std::max(1, count - 1));
        stops.push_back({v, {v, static_cast<uint8_t>(255 - v), 7, alpha}});
    }
    return stops;
}

// The four scale and skew terms all differ, so swapped fields show up, and each is a sum of powers
// of two that fixed point holds exactly.
const Matrix kGradientMatrix{0.5, 0.25, -0.125, 2.0, 1000, -300};

// One shape to write and read back. shapeVersion runs from 1 to 4 and selects the DefineShape tag;
// the parsed styles are expected at the same positions as in these lists.
struct StyleCase {
    const char* name;
    int shapeVersion;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
};

// Styles as each shape version can carry them: colours without alpha below version 3 (alpha
// reads as opaque), line style 2 only in version 4.
std::vector<StyleCase> StyleCases() {
    FillStyle red = SolidFill({255, 0, 0, 255});
    FillStyle translucent = SolidFill({10, 20, 30, 128});
    FillStyle linear = GradientFill(FillKind::LinearGradient, kGradientMatrix, Stops(2, 255));
    // Fifteen is the most stops that the format's 4-bit gradient count can state.
    FillStyle radial15 = GradientFill(FillKind::RadialGradient, kGradientMatrix, Stops(15, 90),
                                      SpreadMode::Reflect, InterpolationMode::Linear);
    FillStyle focal = GradientFill(FillKind::FocalRadialGradient, kGradientMatrix, Stops(3, 200),
                                   SpreadMode::Repeat, InterpolationMode::Normal, -0.5);
    FillStyle bitmap = BitmapFill(FillKind::NonSmoothedClippedBitmap, 42, {20, 0, 0, 20, 5, 6});
    FillStyle opaqueLinear = linear;
    LineStyle thin = SolidLine(20, {0, 0, 0, 255});
    LineStyle translucentLine = SolidLine(100, {0, 255, 0, 77});
    LineStyle miter = SolidLine(60, {1, 2, 3, 4});
    // The two caps are given different values so that reading one in place of the other fails the
    // comparison.
    miter.startCap = CapStyle::Square;
    miter.endCap = CapStyle::None;
    miter.join = JoinStyle::Miter;
    miter.miterLimit = 2.5;
    miter.noHScale = true;
    miter.pixelHinting = true;
    miter.noClose = true;
    LineStyle bevelFilled = SolidLine(300, {0, 0, 0, 255});
    bevelFilled.join = JoinStyle::Bevel;
    bevelFilled.noVScale = true;
    // A stroke painted with a gradient instead of a plain colour, which covers the optional fill
    // of a line.
    bevelFilled.fill = GradientFill(FillKind::RadialGradient, kGradientMatrix, Stops(4, 10),
                                    SpreadMode::Pad, InterpolationMode::Linear);
    return {
        {"version 1, solid and gradient, plain line", 1, {red, opaqueLinear}, {thin}},
        {"version 2, bitmap fill", 2, {bitmap, red}, {thin, thin}},
        {"version 3, alpha everywhere, 15 stops",
         3,
         {translucent, radial15, linear},
         {translucentLine}},
        {"version 4, focal gradient and line style 2", 4, {focal, red}, {miter, bevelFilled}},
        {"version 4, no styles at all", 4, {}, {}},
    };
}

TEST(ParseShape, StylesRoundTripForEveryShapeVersion) {
    for (const StyleCase& c : StyleCases()) {
        SCOPED_TRACE(c.name);
        ShapeBuilder shape;
        for (const FillStyle& f : c.fills) shape.AddFill(f);
        for (const LineStyle& l : c.lines) shape.AddLine(l);
        // Selects the first fill, or none in the case that has no fills, where index 1 would refer
        // to nothing.
        shape.Fill0(c.fills.empty() ? 0 : 1).Rectangle(0, 0, 100, 100);
        SwfWriter w;
        w.DefineShape(7, shape, c.shapeVersion);
        ParsedMovie keep;
        const Shape* parsed = ParseOneShape(w, 7, keep);
        ASSERT_NE(parsed, nullptr);
        // Maps the shape version to its tag code: version 3 takes element 2, which is 32. This
        // proves that the writer used the intended tag and not a newer one that could hold the
        // same styles.
        EXPECT_EQ(
            keep.movie->tagCounts.at(std::vector<uint16_t>{2, 22, 32, 83}[c.shapeVersion - 1]), 1u);
        ASSERT_EQ(parsed->fills.size(), c.fills.size());
        ASSERT_EQ(parsed->lines.size(), c.lines.size());
        for (size_t i = 0; i < c.fills.size(); ++i) {
            // Works on a copy, because the expectation is changed to what the tag can carry before
            // the comparison.
            FillStyle want = c.fills[i];
            if (c.shapeVersion < 3) {
                want.color.a = 255;
                for (auto& stop : want.gradient.stops) stop.color.a = 255;
            }
            ExpectSameFill(parsed->fills[i], want);
        }
        for (size_t i = 0; i < c.lines.size(); ++i) {
            LineStyle want = c.lines[i];
            if (c.shapeVersion < 3) want.color.a = 255;
            if (want.fill && want.fill->kind == FillKind::Solid) want.color = want.fill->color;
            ExpectSameLine(parsed->lines[i], want);
        }
        // A shape always starts with one group, even with no styles, and then both of its ends are
        // 0.
        ASSERT_EQ(parsed->groups.size(), 1u);
        EXPECT_EQ(parsed->groups[0].fillEnd, c.fills.size());
        EXPECT_EQ(parsed->groups[0].lineEnd, c.lines.size());
    }
}

// The file stores edges as deltas from the current point, so these checks show that the parser
// adds them up into absolute positions.
TEST(ParseShape, EdgesAreAbsoluteAndCarryTheirStyles) {
    ShapeBuilder shape;
    uint32_t fill = shape.AddFill(SolidFill({1, 2, 3, 255}));
    uint32_t line = shape.AddLine(SolidLine(40, {0, 0, 0, 255}));
    // Each selection holds until it is changed, so the three edges after the first MoveTo share
    // the fill and the line, while Line(0) turns off only the line for the last edge.
    shape.Fill1(fill)
        .Line(line)
        .MoveTo(-100, 200)
        .LineTo(300, 200)  // horizontal
        .LineTo(300, -50)  // vertical
        .CurveTo(0, -60, -100, 200)
        .Line(0)
        .MoveTo(5000, 5000)
        .LineTo(5001, 5003);  // general line, smallest deltas
    SwfWriter w;
    w.DefineShape(1, shape, 1);
    ParsedMovie keep;
    const Shape* s = ParseOneShape(w, 1, keep);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->edges.size(), 4u);
    const Edge& a = s->edges[0];
    EXPECT_EQ(std::tie(a.x0, a.y0, a.x1, a.y1, a.curved), std::tuple(-100, 200, 300, 200, false));
    // Only Fill1 was called, so the other side of the edge has no fill.
    EXPECT_EQ(std::tie(a.fill0, a.fill1, a.line), std::tuple(0u, 1u, 1u));
    EXPECT_EQ(std::tie(s->edges[1].x1, s->edges[1].y1), std::tuple(300, -50));
    const Edge& c = s->edges[2];
    EXPECT_TRUE(c.curved);
    // The curve's start is not in its own record; it is the end of the vertical edge before it.
    EXPECT_EQ(std::tie(c.x0, c.y0, c.cx, c.cy, c.x1, c.y1),
              std::tuple(300, -50, 0, -60, -100, 200));
    const Edge& d = s->edges[3];
    EXPECT_EQ(std::tie(d.x0, d.y0, d.x1, d.y1), std::tuple(5000, 5000, 5001, 5003));
    // The fill selected at the start is still in force after the second MoveTo.
    EXPECT_EQ(std::tie(d.fill1, d.line), std::tuple(1u, 0u));
    // Bounds default to the points widened by half the line width.
    EXPECT_EQ(s->bounds, (Rect{-120, 5021, -80, 5023}));
    // The points span -100 to 5001 and, counting the control point, -60 to 5003. Half of the line
    // width of 40 adds 20 on each side, which gives -120, 5021, -80 and 5023. A version 1 tag has
    // no separate edge bounds, so both rectangles agree.
    EXPECT_EQ(s->edgeBounds, s->bounds);
}

// An edge record holds deltas of at most 17 signed bits, up to 65535, so a step of 400000 needs at
// least seven pieces.
TEST(ParseShape, LongEdgesAreSplitYetEndWhereTheyShould) {
    ShapeBuilder shape;
    shape.Fill1(shape.AddFill({}))
        .MoveTo(0, 0)
        .LineTo(400000, -300000)
        .CurveTo(600000, 100000, 0, 0);
    SwfWriter w;
    w.DefineShape(1, shape, 3);
    ParsedMovie keep;
    const Shape* s = ParseOneShape(w, 1, keep);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->edges.size(), 2u);
    // Each piece must start where the one before it ended; rounding in the split may not open a
    // gap or shift the outline.
    for (size_t i = 1; i < s->edges.size(); ++i) {
        EXPECT_EQ(s->edges[i].x0, s->edges[i - 1].x1);
        EXPECT_EQ(s->edges[i].y0, s->edges[i - 1].y1);
    }
    EXPECT_EQ(std::tie(s->edges.back().x1, s->edges.back().y1), std::tuple(0, 0));
    // The joint between the line and the curve has to survive as an exact end point, not only the
    // final position.
    auto corner = std::find_if(s->edges.begin(), s->edges.end(),
                               [](const Edge& e) { return e.x1 == 400000 && e.y1 == -300000; });
    EXPECT_NE(corner, s->edges.end());
}

// In the file, the indexes after a new style group start again at 1. The parser turns them into
// indexes over all the shape's styles, so an edge can be resolved without knowing its group.
TEST(ParseShape, NewStyleGroupsMapToShapeWideIndexes) {
    ShapeBuilder shape;
    shape.AddFill(SolidFill({1, 0, 0, 255}));
    uint32_t second = shape.AddFill(SolidFill({2, 0, 0, 255}));
    uint32_t firstLine = shape.AddLine(SolidLine(20, {0, 0, 0, 255}));
    shape.Fill0(second).Line(firstLine).Rectangle(0, 0, 10, 10);
    shape.NewStyleGroup();
    uint32_t third = shape.AddFill(SolidFill({3, 0, 0, 255}));
    uint32_t secondLine = shape.AddLine(SolidLine(40, {0, 0, 0, 255}));
    shape.Fill1(third).Line(secondLine).MoveTo(100, 100).LineTo(200, 100);
    shape.LineTo(200, 200);
    // Version 1 is left out because the format allows new styles inside the records only from
    // DefineShape2 on.
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        SwfWriter w;
        w.DefineShape(9, shape, version);
        ParsedMovie keep;
        const Shape* s = ParseOneShape(w, 9, keep);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->fills.size(), 3u);
        ASSERT_EQ(s->lines.size(), 2u);
        EXPECT_EQ(s->fills[2].color.r, 3);
        ASSERT_EQ(s->groups.size(), 2u);
        // The ends are running totals: two fills and one line after the first group, three and two
        // after the second.
        EXPECT_EQ(std::tie(s->groups[0].fillEnd, s->groups[0].lineEnd), std::tuple(2u, 1u));
        EXPECT_EQ(std::tie(s->groups[1].fillEnd, s->groups[1].lineEnd), std::tuple(3u, 2u));
        // Four edges from the rectangle and two from the open path, so indexes 4 and 5 belong to
        // the second group.
        ASSERT_EQ(s->edges.size(), 6u);
        EXPECT_EQ(std::tie(s->edges[0].fill0, s->edges[0].fill1, s->edges[0].line),
                  std::tuple(2u, 0u, 1u));
        // The group's first fill and line are the shape's third and second; fill 0 of the
        // first group does not carry over.
        for (int i : {4, 5})
            EXPECT_EQ(std::tie(s->edges[i].fill0, s->edges[i].fill1, s->edges[i].line),
                      std::tuple(0u, 3u, 2u));
    }
}

// Written bit by bit to control which flags share a record. The three edges are identical apart
// from the styles in force when each is read.
TEST(ParseShape, NewStylesClearTheSelectionsUnlessTheSameRecordSetsThem) {
    // Writes one solid fill, an empty line list and the widths of the style indexes that follow:
    // one bit for fills and none for lines.
    auto group = [](BitWriter& w, uint8_t red) {
        w.U8(1);
        w.U8(0x00);
        w.WriteRgb({red, 0, 0, 255});
        w.U8(0);
        w.UB(1, 4);  // fill bits
        w.UB(0, 4);  // line bits
    };
    // Writes a straight horizontal edge of length 1. The 4-bit size field holds the width less 2,
    // so 0 means 2-bit deltas.
    auto edge = [](BitWriter& w) {
        w.UB(0b11, 2);
        w.UB(0, 4);
        w.UB(0b00, 2);
        w.SB(1, 2);
    };
    BitWriter w;
    w.U16(1);
    w.WriteRect({0, 10, 0, 10});
    group(w, 1);
    w.UB(0b000100, 6);  // fill 1
    w.UB(1, 1);
    edge(w);
    w.UB(0b010000, 6);  // new styles, nothing selected
    group(w, 2);
    edge(w);
    w.UB(0b010010, 6);  // new styles, fill 0 selected in the same record
    // The index comes before the new styles in the record, yet it refers to them: fill 1 of the
    // third group is fill 3 of the shape.
    w.UB(1, 1);
    group(w, 3);
    edge(w);
    // Six zero bits are the end record.
    w.UB(0, 6);
    SwfWriter movie;
    movie.Tag(tag::kDefineShape2, w.Take());
    ParsedMovie keep;
    const Shape* s = ParseOneShape(movie, 1, keep);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->fills.size(), 3u);
    ASSERT_EQ(s->edges.size(), 3u);
    EXPECT_EQ(std::tie(s->edges[0].fill0, s->edges[0].fill1), std::tuple(0u, 1u));
    // The second group was opened with no selection, so fill 1 of the first group must not stay in
    // force.
    EXPECT_EQ(std::tie(s->edges[1].fill0, s->edges[1].fill1), std::tuple(0u, 0u));
    EXPECT_EQ(std::tie(s->edges[2].fill0, s->edges[2].fill1), std::tuple(3u, 0u));
}

TEST(ParseShape, Version4HeaderFieldsAndManyFills) {
    ShapeBuilder shape;
    // The red value wraps at 256, so the fill at position 299 has red 43. The check below makes
    // the same cast.
    for (int i = 0; i < 300; ++i) shape.AddFill(SolidFill({static_cast<uint8_t>(i), 0, 0, 255}));
    // Index 300 is the last fill, as indexes count from 1. The edge bounds differ from the shape's
    // own outline so that the two rectangles cannot be mistaken for each other.
    shape.Fill1(300).Rectangle(0, 0, 50, 50).EdgeBounds({1, 49, 1, 49}).NonZeroWinding();
    SwfWriter w;
    w.DefineShape(3, shape, 4);
    ParsedMovie keep;
    const Shape* s = ParseOneShape(w, 3, keep);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->usesNonZeroWinding);
    EXPECT_EQ(s->edgeBounds, (Rect{1, 49, 1, 49}));
    ASSERT_EQ(s->fills.size(), 300u);  // the extended count
    EXPECT_EQ(s->fills[299].color.r, static_cast<uint8_t>(299));
    ASSERT_FALSE(s->edges.empty());
    EXPECT_EQ(s->edges[0].fill1, 300u);
}

// A DefineShape body from raw parts: one solid fill, no lines, then `records`.
Bytes ShapeBody(uint16_t id, unsigned fillBits, const std::function<void(BitWriter&)>& records) {
    BitWriter w;
    w.U16(id);
    w.WriteRect({0, 100, 0, 100});
    w.U8(1);
    w.U8(0x00);
    w.WriteRgba({9, 9, 9, 255});
    w.U8(0);
    // Width in bits of the fill indexes in the records. A width of 2 lets a caller write index 3
    // although the shape has only one fill.
    w.UB(fillBits, 4);
    w.UB(0, 4);
    records(w);
    return w.Take();
}

// Four damaged shapes go into one movie to show that each affects only itself: the load succeeds
// and the frame after them is still there.
TEST(ParseShape, HostileShapesAreSkippedOrKeptAsFarAsTheyGo) {
    // A style index past the group's styles means no style.
    Bytes badIndex = ShapeBody(1, 2, [](BitWriter& w) {
        w.UB(0b000100, 6);  // style change: fill 1
        w.UB(3, 2);
        w.UB(0b11, 2);  // straight edge, 2 bits
        w.UB(0, 4);
        w.UB(0b00, 2);  // horizontal
        w.SB(1, 2);
        w.UB(0, 6);
    });
    // Fill count claims far more styles than the tag holds.
    BitWriter lying;
    lying.U16(2);
    lying.WriteRect({0, 10, 0, 10});
    // This count byte says that the real count follows as 16 bits.
    lying.U8(0xff);
    lying.U16(60000);
    lying.U8(0);
    // An unknown fill type has no known length.
    BitWriter unknownFill;
    unknownFill.U16(3);
    unknownFill.WriteRect({0, 10, 0, 10});
    unknownFill.U8(1);
    unknownFill.U8(0x99);
    unknownFill.U32(0);
    // Edge records that stop without an end record keep the edges before the break.
    ShapeBuilder square;
    square.Fill1(square.AddFill({})).Rectangle(0, 0, 1000, 1000);
    Bytes cut = square.Encode(4, 3);
    // Removes the end record along with some edge data. How many edges survive depends on the
    // packing, so the checks below accept one to three of the four.
    cut.resize(cut.size() - 3);

    SwfWriter w;
    w.Tag(tag::kDefineShape3, badIndex)
        .Tag(tag::kDefineShape3, lying.Take())
        .Tag(tag::kDefineShape3, unknownFill.Take())
        .Tag(tag::kDefineShape3, cut)
        .ShowFrame();
    ParsedMovie parsed = ParseMovie(w.Finish());
    ASSERT_TRUE(parsed.result);
    const Shape* s = std::get_if<Shape>(parsed.movie->Find(1));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->edges.size(), 1u);
    // The edge is kept and only its fill reference is dropped to 0.
    EXPECT_EQ(s->edges[0].fill1, 0u);
    EXPECT_EQ(parsed.movie->Find(2), nullptr);
    EXPECT_EQ(parsed.movie->Find(3), nullptr);
    const Shape* partial = std::get_if<Shape>(parsed.movie->Find(4));
    ASSERT_NE(partial, nullptr);
    EXPECT_GE(partial->edges.size(), 1u);
    EXPECT_LT(partial->edges.size(), 4u);
    EXPECT_EQ(parsed.movie->root.frames.size(), 1u);
}

// The budget covers the movie as a whole: two rectangles make 8 edges, so a limit of 7 fails even
// though neither shape exceeds it, and a limit of exactly 8 passes.
TEST(ParseShape, TooManyEdgesFailTheLoadWithAReason) {
    ShapeBuilder shape;
    shape.Fill1(shape.AddFill({})).Rectangle(0, 0, 10, 10);
    SwfWriter w;
    w.DefineShape(1, shape).DefineShape(2, shape).ShowFrame();
    ParseLimits limits;
    limits.maxEdges = 7;
    ParsedMovie parsed = ParseMovie(w.Finish(), limits);
    EXPECT_FALSE(parsed.result);
    EXPECT_NE(parsed.result.reason.find(L"edges"), std::wstring::npos);
    limits.maxEdges = 8;
    EXPECT_TRUE(ParseMovie(w.Finish(), limits).result);
}

TEST(ParseShape, FirstDefinitionOfAnIdStands) {
    ShapeBuilder small, large;
    small.Fill1(small.AddFill({})).Rectangle(0, 0, 10, 10);
    large.Fill1(large.AddFill({})).Rectangle(0, 0, 9000, 9000);
    SwfWriter w;
    w.DefineShape(5, small).DefineShape(5, large);
    ParsedMovie keep;
    const Shape* s = ParseOneShape(w, 5, keep);
    ASSERT_NE(s, nullptr);
    // The first shape has no line to widen its bounds, so they end at 10; the second would give
    // 9000.
    EXPECT_EQ(s->bounds.xMax, 10);
    EXPECT_EQ(keep.movie->Find(6), nullptr);
}

}  // namespace
}  // namespace movie

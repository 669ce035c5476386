// Fonts, static texts and edit texts: read from movies made by our writer, laid out and drawn.

#include <gtest/gtest.h>

#include <algorithm>

#include "movie/text/device_fonts.h"
#include "movie/text/html_text.h"
#include "movie/text/text_layout.h"
#include "text_fixtures.h"

namespace movie {
namespace {

using namespace text_fixtures;

const Font* FontOf(const Movie& m, uint16_t id) {
    return std::get_if<Font>(m.Find(id));
}
const EditText* EditOf(const Movie& m, uint16_t id) {
    return std::get_if<EditText>(m.Find(id));
}

TEST(TextFonts, DefineFont2And3ReadBackAsWritten) {
    for (const bool font3 : {false, true}) {
        SCOPED_TRACE(font3 ? "DefineFont3" : "DefineFont2");
        FontSpec written = BoxFont(font3, "Käse");
        written.bold = true;
        written.kerning.push_back({'A', 'I', -100});
        SwfWriter w;
        w.DefineFont(1, written, font3);
        const auto m = Parse(w);
        ASSERT_TRUE(m);
        const Font* font = FontOf(*m, 1);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name, "Käse");
        EXPECT_TRUE(font->bold);
        EXPECT_FALSE(font->italic);
        EXPECT_EQ(font->emSquare, font3 ? 20480 : 1024);
        EXPECT_EQ(font->codes, (std::vector<uint16_t>{'A', 'I', '*', ' '}));
        ASSERT_EQ(font->advances.size(), 4u);
        EXPECT_EQ(font->advances[1], Em(10, font3));
        EXPECT_EQ(font->ascent, Em(16, font3));
        EXPECT_EQ(font->kerning.at(uint32_t{'A'} << 16 | 'I'), -100);
        ASSERT_EQ(font->glyphs.size(), 4u);
        EXPECT_EQ(font->glyphs[0]->edges.size(), 4u);
        EXPECT_TRUE(font->glyphs[3]->edges.empty());
        // Glyph outlines are filled with their one style, whatever side the file names.
        EXPECT_EQ(font->glyphs[0]->edges[0].fill0 + font->glyphs[0]->edges[0].fill1, 1u);
    }
}

// A DefineFont of two glyphs and the DefineFontInfo that names it and gives its characters.
TEST(TextFonts, DefineFontWithFontInfo) {
    const std::vector<uint8_t> box = GlyphBox(0, -10, 10, 0, false).EncodeGlyph();
    BitWriter font;
    font.U16(7);
    font.U16(4);  // two offsets
    font.U16(static_cast<uint16_t>(4 + box.size()));
    font.Bytes(box);
    font.Bytes(box);
    BitWriter info;
    info.U16(7);
    info.U8(5);
    info.Bytes(std::vector<uint8_t>{'S', 'e', 'r', 'i', 'f'});
    info.U8(0x04);  // italic, one-byte codes
    info.U8('x');
    info.U8('y');
    SwfWriter w;
    w.Tag(tag::kDefineFont, font.Take());
    w.Tag(tag::kDefineFontInfo, info.Take());
    const auto m = Parse(w);
    ASSERT_TRUE(m);
    const Font* f = FontOf(*m, 7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "Serif");
    EXPECT_TRUE(f->italic);
    EXPECT_EQ(f->glyphs.size(), 2u);
    EXPECT_EQ(f->glyphs[1]->edges.size(), 4u);
    EXPECT_EQ(f->codes, (std::vector<uint16_t>{'x', 'y'}));
}

StaticText OneRun(uint16_t fontId, Rgba color, std::vector<TextGlyph> glyphs, int32_t x = 400,
                  int32_t y = 800) {
    StaticText text;
    text.id = 2;
    text.bounds = {0, 4000, 0, 2000};
    TextRun run;
    run.fontId = fontId;
    run.color = color;
    run.x = x;
    run.y = y;
    run.height = 400;
    run.glyphs = std::move(glyphs);
    text.runs.push_back(run);
    return text;
}

// 'A' then 'I' at pen x 20 px, baseline 40 px, 20 px high: boxes [20,30) and [35,40) by [30,40).
TEST(TextStatic, GlyphsLandWhereTheRecordsPutThem) {
    struct Case {
        const char* name;
        bool font3, withAlpha;
        Rgba color, expected;
    };
    const Case cases[] = {
        {"DefineText, DefineFont2", false, false, kRed, kRed},
        {"DefineText, DefineFont3", true, false, kRed, kRed},
        {"DefineText2 with alpha", true, true, {0, 0, 255, 128}, {127, 127, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w;
        w.DefineFont(1, BoxFont(c.font3), c.font3);
        w.DefineText(OneRun(1, c.color, {{0, 300}, {1, 200}}), c.withAlpha);
        w.PlaceObject2(Place(1, 2));
        w.ShowFrame();
        const Image image = Draw(Parse(w));
        const Rgba got = At(image, 25, 35);
        EXPECT_NEAR(got.r, c.expected.r, 1);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_EQ(At(image, 19, 35), kWhite);
        EXPECT_EQ(At(image, 30, 35), kWhite);  // the advance's gap
        EXPECT_EQ(At(image, 25, 29), kWhite);
        EXPECT_EQ(At(image, 25, 40), kWhite);
        EXPECT_NE(At(image, 37, 35), kWhite);  // 'I' at 20 + 15 px
        EXPECT_EQ(At(image, 41, 35), kWhite);
    }
}

std::vector<uint8_t> MovieBytes(const SwfWriter& w) {
    SwfHeader header;
    header.stage = {0, 4000, 0, 2000};
    return w.Finish(header);
}

// What cannot be decoded is not drawn, and the rest of the movie is.
TEST(TextHostile, BadTablesAndTextsStillParseAndDraw) {
    // A DefineFont2 whose second offset points past the tag and whose code table offset points
    // into the offsets.
    BitWriter font;
    font.U16(1);
    font.U8(0x00);
    font.U8(0);
    font.U8(1);
    font.U8('F');
    font.U16(2);
    const std::vector<uint8_t> box = GlyphBox(0, -10, 10, 0, false).EncodeGlyph();
    font.U16(6);
    font.U16(60000);
    font.U16(2);
    font.Bytes(box);
    // A font that claims 65535 glyphs in a few bytes.
    BitWriter liar;
    liar.U16(3);
    liar.U8(0x00);
    liar.U8(0);
    liar.U8(0);
    liar.U16(65535);
    liar.U16(4);
    // A DefineFont whose first offset leaves no room for an offset table.
    BitWriter bare;
    bare.U16(6);
    bare.U16(0);
    SwfWriter w;
    w.Tag(tag::kDefineFont2, font.Take());
    w.Tag(tag::kDefineFont2, liar.Take());
    w.Tag(tag::kDefineFont, bare.Take());
    // Glyph indexes past the font's table, and a text naming a font that does not exist.
    w.DefineText(OneRun(1, kRed, {{0, 300}, {9, 300}, {1000, 300}}));
    StaticText orphan = OneRun(3, kRed, {{0, 300}});
    orphan.id = 4;
    w.DefineText(orphan);
    // An edit text with absurd bounds and HTML that never closes.
    EditText edit;
    edit.id = 5;
    edit.bounds = {-(1 << 26), 1 << 26, -(1 << 26), 1 << 26};
    edit.html = true;
    edit.wordWrap = edit.multiline = true;
    edit.fontId = 1;
    edit.useOutlines = true;
    edit.fontHeight = 65535;
    std::string html;
    for (int i = 0; i < 20000; ++i) html += "<p align='center'><font size='+999'><b>A ";
    html += "<font face=\"never closed";
    edit.initialText = html;
    w.DefineEditText(edit);
    w.PlaceObject2(Place(1, 2));
    w.PlaceObject2(Place(2, 4));
    w.PlaceObject2(Place(3, 5));
    w.ShowFrame();
    const auto parsed = ParseMovie(MovieBytes(w));
    ASSERT_TRUE(parsed.movie);
    const Font* f = FontOf(*parsed.movie, 1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->glyphs.size(), 2u);
    EXPECT_EQ(f->glyphs[0]->edges.size(), 4u);
    EXPECT_TRUE(f->glyphs[1]->edges.empty());
    EXPECT_TRUE(f->codes.empty());
    EXPECT_EQ(FontOf(*parsed.movie, 3), nullptr);
    const Font* bareFont = FontOf(*parsed.movie, 6);
    ASSERT_NE(bareFont, nullptr);
    EXPECT_TRUE(bareFont->glyphs.empty());
    const auto* text = std::get_if<StaticText>(parsed.movie->Find(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->layout->glyphs.size(), 1u);
    const Image image = Draw(parsed.movie);
    EXPECT_EQ(At(image, 25, 35), kRed);
}

TEST(TextHostile, MarkupWithoutCharactersLaysOutABlankField) {
    for (const char* html : {"<b></b>", "<p>", "<", "<br", "<font face="}) {
        SCOPED_TRACE(html);
        EditText edit;
        edit.id = 1;
        edit.bounds = {0, 2000, 0, 400};
        edit.html = true;
        edit.border = true;
        edit.initialText = html;
        SwfWriter w;
        w.DefineEditText(edit);
        w.PlaceObject2(Place(1, 1));
        w.ShowFrame();
        const auto parsed = ParseMovie(MovieBytes(w));
        ASSERT_TRUE(parsed.movie);
        const auto* text = std::get_if<EditText>(parsed.movie->Find(1));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->layout, nullptr);
        EXPECT_TRUE(text->layout->glyphs.empty());
    }
}

TEST(TextHtml, ReadsTheSubsetEditTextsAllow) {
    struct Case {
        const char* html;
        std::u32string text;
    };
    const Case cases[] = {
        {"<p>one</p><p>two</p>", U"one\ntwo"},
        {"a<br>b<BR/>c", U"a\nb\nc"},
        {"&amp;bg; &lt;&gt;&quot;&apos;&#65;&#x42;&unknown;", U"&bg; <>\"'AB&unknown;"},
        {"<b><i>x</b>y", U"xy"},
        {"<unknown attr=1>z</unknown>", U"z"},
        {"ok<font face='never", U"ok"},
        {"\xc4\xb6", U"\u0136"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        const StyledText styled = ReadHtmlText(c.html, {});
        std::u32string got;
        for (const StyledChar& ch : styled.chars) got += ch.c;
        EXPECT_EQ(got, c.text);
    }
}

TEST(TextHtml, StylesNestAndCloseByName) {
    TextStyle base;
    base.size = 240;
    const StyledText s = ReadHtmlText(
        "<p align=\"right\"><font face=\"Boxes\" size=\"30\" color=\"#ff99cc\">a<b>b<i>c</b>d"
        "<font size=\"-10\"><u>e</u></font></font></p>",
        base);
    ASSERT_EQ(s.chars.size(), 5u);
    const auto& style = [&](size_t i) { return s.styles[s.chars[i].style]; };
    EXPECT_EQ(style(0).face, "Boxes");
    EXPECT_EQ(style(0).size, 600);
    EXPECT_EQ(style(0).color, (Rgba{255, 153, 204, 255}));
    EXPECT_EQ(style(0).align, TextAlign::Right);
    EXPECT_FALSE(style(0).bold);
    EXPECT_TRUE(style(1).bold);
    EXPECT_TRUE(style(2).bold && style(2).italic);
    // </b> closed the <i> opened inside it too.
    EXPECT_FALSE(style(3).bold || style(3).italic);
    EXPECT_TRUE(style(4).underline);
    EXPECT_EQ(style(4).size, 400);
}

// An edit text of the box font, 20 px high, in a box from x 10 to 190 px.
std::shared_ptr<const Movie> EditMovie(const std::string& text, TextAlign align, bool wrap = false,
                                       int16_t leading = 0, bool password = false) {
    EditText edit = BoxEdit(text);
    edit.align = align;
    edit.wordWrap = wrap;
    edit.multiline = true;
    edit.leading = leading;
    edit.password = password;
    edit.color = kBlack;
    return EditTextMovie(edit);
}

TEST(TextEdit, AlignmentPlacesTheLineInsideTheGutters) {
    struct Case {
        TextAlign align;
        double firstX;  // pixels
    };
    // "AI" takes 15 + 10 px of advance; the text runs from 12 to 188 px (2 px gutters).
    const Case cases[] = {
        {TextAlign::Left, 12}, {TextAlign::Right, 163}, {TextAlign::Center, 87.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const auto m = EditMovie("AI", c.align);
        ASSERT_TRUE(m);
        const TextLayout& layout = *EditOf(*m, 2)->layout;
        ASSERT_EQ(layout.glyphs.size(), 2u);
        EXPECT_DOUBLE_EQ(layout.glyphs[0].matrix.tx, c.firstX * 20);
        EXPECT_DOUBLE_EQ(layout.glyphs[1].matrix.tx, (c.firstX + 15) * 20);
        // The baseline lies the font's ascent below the top gutter.
        EXPECT_DOUBLE_EQ(layout.glyphs[0].matrix.ty, (10 + 2 + 16) * 20);
    }
}

// The player measures and wraps with exact advances but places each glyph on whole twips, and
// paints text colours through a multiplier of 8.8 fixed point.
TEST(TextEdit, GlyphsSitOnWholeTwipsInThePlayersTint) {
    EditText edit = BoxEdit("AAI");
    edit.fontHeight = 399;  // 'A' advances 299.25 twips, 'I' 199.5
    edit.color = Rgba{255, 153, 204, 255};
    const auto m = EditTextMovie(edit);
    ASSERT_TRUE(m);
    const TextLayout& layout = *EditOf(*m, 2)->layout;
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_DOUBLE_EQ(layout.glyphs[1].matrix.tx - layout.glyphs[0].matrix.tx, 299);
    EXPECT_DOUBLE_EQ(layout.glyphs[2].matrix.tx - layout.glyphs[0].matrix.tx, 598);
    EXPECT_DOUBLE_EQ(layout.textWidth, 798);
    EXPECT_EQ(layout.glyphs[0].color, (Rgba{255, 152, 203, 255}));
    const Image image = Draw(m);
    EXPECT_EQ(At(image, 14, 20), (Rgba{255, 152, 203, 255}));
}

TEST(TextEdit, JustifiedLinesSpreadTheirBlanksButNotTheLast) {
    // Twelve "AAA " words wrap at the box's width; the first line reaches the right side.
    std::string words;
    for (int i = 0; i < 12; ++i) words += "AAA ";
    const auto m = EditMovie(words, TextAlign::Justify, true);
    const TextLayout& layout = *EditOf(*m, 2)->layout;
    ASSERT_GT(layout.glyphs.size(), 3u);
    double firstLineRight = 0;
    for (const PlacedGlyph& g : layout.glyphs)
        if (g.matrix.ty == layout.glyphs[0].matrix.ty)
            firstLineRight = std::max(firstLineRight, g.matrix.tx + 15 * 20);
    EXPECT_NEAR(firstLineRight, 188 * 20, 1);
    const PlacedGlyph& last = layout.glyphs.back();
    // The last line stays packed from the left: its words are 15 px glyphs and 5 px blanks.
    size_t lastLineStart = layout.glyphs.size() - 1;
    while (lastLineStart > 0 && layout.glyphs[lastLineStart - 1].matrix.ty == last.matrix.ty)
        --lastLineStart;
    EXPECT_DOUBLE_EQ(layout.glyphs[lastLineStart].matrix.tx, 12 * 20);
    EXPECT_DOUBLE_EQ(layout.glyphs[lastLineStart + 1].matrix.tx, 27 * 20);
}

TEST(TextEdit, WrappingLeadingAndPassword) {
    // Words of 45 px: three fit on a 176 px line with their blanks, the fourth wraps whole.
    const auto wrapped = EditMovie("AAA AAA AAA AAA", TextAlign::Left, true, 100);
    const TextLayout& layout = *EditOf(*wrapped, 2)->layout;
    ASSERT_EQ(layout.glyphs.size(), 12u);
    EXPECT_EQ(layout.glyphs[8].matrix.ty, layout.glyphs[0].matrix.ty);
    // Next baseline: descent 4 px, leading 5 px, ascent 16 px further down.
    EXPECT_DOUBLE_EQ(layout.glyphs[9].matrix.ty, layout.glyphs[0].matrix.ty + (4 + 5 + 16) * 20);
    EXPECT_DOUBLE_EQ(layout.glyphs[9].matrix.tx, 12 * 20);

    // Without wrapping the line runs on and is cut at the box when drawn.
    const auto long_line = EditMovie("AAA AAA AAA AAA", TextAlign::Left, false);
    const TextLayout& one = *EditOf(*long_line, 2)->layout;
    EXPECT_EQ(one.glyphs.back().matrix.ty, one.glyphs.front().matrix.ty);
    const Image image = Draw(long_line);
    EXPECT_NE(At(image, 180, 25), kWhite);
    EXPECT_EQ(At(image, 195, 25), kWhite);  // the next 'A' would be drawn from 192 px

    // A password shows stars, one per character.
    const auto secret = EditMovie("AI", TextAlign::Left, false, 0, true);
    const TextLayout& stars = *EditOf(*secret, 2)->layout;
    ASSERT_EQ(stars.glyphs.size(), 2u);
    EXPECT_EQ(stars.glyphs[0].outline, FontOf(*secret, 1)->glyphs[2]);
}

// A box that sizes itself fits its text and gutters from the start, as it does when a script
// gives it text later.
TEST(TextEdit, AnAutoSizedBoxFitsItsInitialText) {
    EditText edit = BoxEdit("AAA");
    edit.autoSize = true;
    const auto m = EditTextMovie(edit);
    ASSERT_TRUE(m);
    const TextLayout& layout = *EditOf(*m, 2)->layout;
    // Three 15 px advances across and a 20 px line down, with 2 px gutters on every side.
    EXPECT_EQ(layout.box, (Rect{200, 200 + 49 * 20, 200, 200 + 24 * 20}));
    EXPECT_DOUBLE_EQ(layout.textWidth, 45 * 20);
    EXPECT_DOUBLE_EQ(layout.textHeight, 20 * 20);
}

// The border is a pixel wide around the box: top and left edges include the far corner, the
// bottom and right edges stop short of it; inside is the white background.
TEST(TextEdit, BorderPixels) {
    SwfWriter w;
    w.SetBackgroundColor({0, 0, 255, 255});
    EditText edit;
    edit.id = 1;
    edit.bounds = {200, 600, 100, 500};  // x 10..30, y 5..25 px
    edit.border = true;
    w.DefineEditText(edit);
    w.PlaceObject2(Place(1, 1));
    w.ShowFrame();
    const Image image = Draw(Parse(w, 40, 40), 40, 40);
    EXPECT_EQ(At(image, 10, 5), kBlack);
    EXPECT_EQ(At(image, 30, 5), kBlack);
    EXPECT_EQ(At(image, 10, 25), kBlack);
    EXPECT_EQ(At(image, 29, 25), kBlack);
    EXPECT_EQ(At(image, 30, 24), kBlack);
    EXPECT_EQ(At(image, 30, 25), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(image, 20, 15), kWhite);
    EXPECT_EQ(At(image, 9, 15), (Rgba{0, 0, 255, 255}));
}

TEST(TextDevice, GenericAndChineseNamesFindGlyphs) {
    struct Case {
        const char* name;
        char32_t c;
        FontKind kind;
    };
    const Case cases[] = {
        {"_sans", U'A', FontKind::Sans},
        {"_serif", U'g', FontKind::Serif},
        {"_typewriter", U'W', FontKind::Typewriter},
        {"宋体", U'中', FontKind::Chinese},
        {"SimSun", U'文', FontKind::Chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOfFontName(c.name), c.kind);
        const auto face = OpenDeviceFace(c.name, false, false);
        ASSERT_NE(face, nullptr);
        EXPECT_GT(face->Ascent(), 0);
        const auto glyph = face->Glyph(c.c);
        ASSERT_TRUE(glyph.has_value());
        ASSERT_NE(glyph->outline, nullptr);
        EXPECT_GT(glyph->outline->edges.size(), 4u);
        EXPECT_GT(glyph->advance, 0);
    }
    EXPECT_EQ(KindOfFontName("Arial"), FontKind::Named);
}

TEST(TextDevice, DeviceTextIsDrawnInsideItsBox) {
    for (const char* face : {"_sans", "宋体"}) {
        SCOPED_TRACE(face);
        SwfWriter w;
        EditText edit;
        edit.id = 1;
        edit.bounds = {0, 4000, 0, 1000};
        edit.html = true;
        edit.initialText = std::string("<font face=\"") + face + "\" size=\"30\">中文 Text</font>";
        w.DefineEditText(edit);
        w.PlaceObject2(Place(1, 1));
        w.ShowFrame();
        const Image image = Draw(Parse(w), 200, 100);
        int dark = 0, darkOutside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (At(image, x, y).r >= 128) continue;
                ++(y < 50 ? dark : darkOutside);
            }
        EXPECT_GT(dark, 100);
        EXPECT_EQ(darkOutside, 0);
    }
}

}  // namespace
}  // namespace movie

#pragma once
// Fonts and text movies made with our writer for the text tests. The test font's glyphs are
// plain boxes whose sizes are whole pixels at a text height of 20 pixels, so that where a glyph
// lands can be read off single pixels.

#include <memory>
#include <string>
#include <vector>

#include "movie/image.h"
#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/render/render.h"
#include "movie/format/swf_writer.h"
#include "render_fixtures.h"

namespace text_fixtures {

// Em units per pixel at a height of 20 pixels: 1024 / 20 for DefineFont2, 20 times that for
// DefineFont3.
inline int32_t Em(double pixels, bool font3) {
    return static_cast<int32_t>(pixels * 51.2 * (font3 ? 20 : 1));
}

inline movie::ShapeBuilder GlyphBox(double x0, double y0, double x1, double y1, bool font3) {
    movie::ShapeBuilder b;
    b.Fill0(1).Rectangle(Em(x0, font3), Em(y0, font3), Em(x1 - x0, font3), Em(y1 - y0, font3));
    return b;
}

// 'A': a 10 x 10 pixel box on the baseline, 15 pixels of advance; 'I': 5 x 10, advance 10;
// '*': 5 x 5, advance 10; ' ': no outline, advance 5. Ascent 16 pixels, descent 4.
inline movie::FontSpec BoxFont(bool font3, const std::string& name = "Boxes") {
    movie::FontSpec font;
    font.name = name;
    font.ascent = static_cast<int16_t>(Em(16, font3));
    font.descent = static_cast<int16_t>(Em(4, font3));
    const auto add = [&](uint16_t code, movie::ShapeBuilder outline, double advance) {
        font.glyphs.push_back({code, std::move(outline), static_cast<int16_t>(Em(advance, font3))});
    };
    add('A', GlyphBox(0, -10, 10, 0, font3), 15);
    add('I', GlyphBox(0, -10, 5, 0, font3), 10);
    add('*', GlyphBox(0, -5, 5, 0, font3), 10);
    add(' ', movie::ShapeBuilder{}, 5);
    return font;
}

// Edit text 2 in the box font (id 1), 20 px high, in a box from 10 to 190 px across and 10 to
// 90 px down: its first glyph starts at 12 px, its baseline lies at 28 px.
inline movie::EditText BoxEdit(const std::string& text) {
    movie::EditText edit;
    edit.id = 2;
    edit.bounds = {200, 3800, 200, 1800};
    edit.fontId = 1;
    edit.fontHeight = 400;
    edit.useOutlines = true;
    edit.initialText = text;
    return edit;
}

inline std::shared_ptr<const movie::Movie> Parse(const movie::SwfWriter& tags, int width = 200,
                                                 int height = 100) {
    movie::SwfHeader header;
    header.stage = {0, width * 20, 0, height * 20};
    const auto parsed = movie::ParseMovie(tags.Finish(header));
    return parsed.movie;
}

// The box font and `edit` placed at depth 1, on one frame.
inline std::shared_ptr<const movie::Movie> EditTextMovie(const movie::EditText& edit) {
    movie::SwfWriter w;
    w.DefineFont(1, BoxFont(true), true);
    w.DefineEditText(edit);
    w.PlaceObject2(movie::Place(1, edit.id));
    w.ShowFrame();
    return Parse(w);
}

inline movie::Image Draw(const std::shared_ptr<const movie::Movie>& m, int width = 200,
                         int height = 100, movie::Quality quality = movie::Quality::Low) {
    movie::MoviePlayer player;
    player.Load(m);
    movie::Image image(width, height);
    player.Render(image, {quality});
    return image;
}

using render_fixtures::At;
using render_fixtures::kBlack;
using render_fixtures::kRed;
using render_fixtures::kWhite;

}  // namespace text_fixtures

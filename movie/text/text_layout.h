#pragma once
// Text as it is drawn: every glyph an outline placed in the text's own twips, with its colour.
// Static and edit texts are laid out into this once, when they are read; the renderer only
// draws it.

#include <memory>
#include <optional>
#include <vector>

#include "movie/model.h"

namespace movie {

struct PlacedGlyph {
    // A filled outline whose only fill is style 1; the colour comes from `color`.
    std::shared_ptr<const Shape> outline;
    Matrix matrix;  // the outline's units to the text's twips
    Rgba color;
};

struct TextLayout {
    // An edit text's box: the background under the glyphs and the border around them, both in
    // whole pixels of the picture as drawn.
    std::optional<Rect> box;
    std::optional<Rgba> background, border;
    std::vector<PlacedGlyph> glyphs;  // underlines among them, as rectangles
};

// A closed rectangle filled with style 1, for backgrounds and underlines.
std::shared_ptr<const Shape> RectangleOutline(const Rect& rect);

}  // namespace movie

namespace movie {

struct Movie;

// A static text's records as glyphs of the movie's fonts; glyphs a font lacks are left out.
std::shared_ptr<const TextLayout> LayOutStaticText(const StaticText& text, const Movie& movie);
// An edit text's initial text, laid out in its box with the movie's fonts (UseOutlines) or the
// platform's.
std::shared_ptr<const TextLayout> LayOutEditText(const EditText& text, const Movie& movie);

}  // namespace movie

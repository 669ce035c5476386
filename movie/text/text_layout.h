#pragma once
// Text as it is drawn: every glyph an outline placed in the text's own twips, with its colour.
// Static and edit texts are laid out into this when they are read, edit texts again when scripts
// change them; the renderer only draws it.

#include <memory>
#include <optional>
#include <vector>

#include "movie/model.h"
#include "movie/text/html_text.h"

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
    // What a script measures of an edit text (twips): its widest line and its lines' height.
    double textWidth = 0, textHeight = 0;
};

enum class AutoSize : uint8_t { None, Left, Center, Right };

// An edit text's field-wide settings: those of its tag, or those a script has set since.
struct EditTextSettings {
    Rect bounds;  // the text's own twips, before any growing
    bool wordWrap = false, password = false;
    // The movie's outlines when it has the font's, the platform's fonts otherwise.
    bool embedFonts = false;
    std::optional<uint16_t> fontId;  // the font embedded text falls back on
    std::optional<Rgba> background, border;
    // The box grows to its text, keeping this side (or its centre) where it was.
    AutoSize autoSize = AutoSize::None;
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
// Styled characters in an edit text's box: the one layout behind an initial text and the text
// scripts give a field later.
std::shared_ptr<const TextLayout> LayOutEditText(const EditTextSettings& settings,
                                                 const StyledText& text, const Movie& movie);

}  // namespace movie

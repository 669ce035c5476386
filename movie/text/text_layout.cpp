/*
 * Builds outlines ready to draw: a rectangle as a filled shape, and a static text as its fonts'
 * glyphs, each with a matrix and a colour. Glyph shapes are shared with the font, not copied.
 */
#include "movie/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "movie/transform.h"
#include "movie/format/swf_writer.h"

namespace movie {

std::shared_ptr<const Shape> RectangleOutline(const Rect& rect) {
    Shape shape;
    shape.bounds = rect;
    shape.edgeBounds = rect;
    shape.fills.push_back(SolidFill({255, 255, 255, 255}));
    shape.groups.push_back({1, 0});
    const int32_t x[4] = {rect.xMin, rect.xMax, rect.xMax, rect.xMin};
    const int32_t y[4] = {rect.yMin, rect.yMin, rect.yMax, rect.yMax};
    // Each edge ends where the next begins, and the modulo leads the last back to the first
    // corner.
    for (int i = 0; i < 4; ++i) {
        Edge edge;
        edge.x0 = x[i];
        edge.y0 = y[i];
        edge.x1 = x[(i + 1) % 4];
        edge.y1 = y[(i + 1) % 4];
        edge.fill1 = 1;
        shape.edges.push_back(edge);
    }
    return std::make_shared<const Shape>(std::move(shape));
}

std::shared_ptr<const TextLayout> LayOutStaticText(const StaticText& text, const Movie& movie) {
    auto layout = std::make_shared<TextLayout>();
    for (const TextRun& run : text.runs) {
        const Character* character = movie.Find(run.fontId);
        const Font* font = character ? std::get_if<Font>(character) : nullptr;
        // A run whose id is unknown or isn't a font is left out whole.
        if (font == nullptr) continue;
        const double scale = run.height / font->emSquare;
        double x = run.x;
        for (const TextGlyph& glyph : run.glyphs) {
            if (glyph.index < font->glyphs.size() && !font->glyphs[glyph.index]->edges.empty()) {
                // Scales the glyph and moves it to the pen, before the text's own matrix applies.
                const Matrix place{scale, 0, 0, scale, x, static_cast<double>(run.y)};
                layout->glyphs.push_back(
                    {font->glyphs[glyph.index], Multiply(text.matrix, place), run.color});
            }
            // Moves on even when nothing was placed, so spaces and missing glyphs keep their
            // width.
            x += glyph.advance;
        }
    }
    return layout;
}

}  // namespace movie

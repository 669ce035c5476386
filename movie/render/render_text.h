#pragma once
// Draws laid-out text: an edit text's background and border, then its glyphs, each glyph a
// filled outline through the shape drawer.

#include "movie/model.h"
#include "movie/render/render_shape.h"
#include "movie/text/text_layout.h"

namespace movie {

// The layout a text character carries, or none for other characters.
const TextLayout* LayoutOf(const Character& character);

void DrawText(ShapeDrawer& drawer, const TextLayout& layout, const Matrix& toDevice,
              const ColorTransform& colors, double viewScale, const DrawTarget& target);

}  // namespace movie

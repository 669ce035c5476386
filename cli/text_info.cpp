/*
 * Prints the fonts of a movie and then its texts, by walking the same map of characters twice and
 * picking out the kinds wanted in each walk. Each heading is printed just before its first entry,
 * so a movie without fonts or without texts gets no empty section.
 */
#include "cli/text_info.h"

#include <cstdio>

#include "movie/text/text_layout.h"

namespace cli {

namespace {

void PrintBounds(const movie::Rect& r) {
    std::printf("%d x %d twips at %d, %d", r.Width(), r.Height(), r.xMin, r.yMin);
}

}  // namespace

void PrintTextInfo(const movie::Movie& movie) {
    bool anyFont = false, anyText = false;
    for (const auto& [id, character] : movie.characters) {
        const auto* font = std::get_if<movie::Font>(character.get());
        if (font == nullptr) continue;
        if (!anyFont) std::printf("fonts\n");
        anyFont = true;
        size_t outlines = 0;
        // Glyphs without edges are not counted, since a space has no outline even in an embedded
        // font. One glyph with edges is enough to call the font embedded.
        for (const auto& glyph : font->glyphs) outlines += glyph->edges.empty() ? 0 : 1;
        std::printf("  %-5u \"%s\"%s%s, %zu glyphs, %s\n", id, font->name.c_str(),
                    font->bold ? " bold" : "", font->italic ? " italic" : "", font->glyphs.size(),
                    outlines > 0 ? "embedded" : "device (not embedded)");
    }
    for (const auto& [id, character] : movie.characters) {
        const auto* still = std::get_if<movie::StaticText>(character.get());
        const auto* edit = std::get_if<movie::EditText>(character.get());
        if (still == nullptr && edit == nullptr) continue;
        if (!anyText) std::printf("texts\n");
        anyText = true;
        std::printf("  %-5u %-7s", id, still ? "static" : "edit");
        PrintBounds(still ? still->bounds : edit->bounds);
        // The layout may be null, in which case the text is still listed, with 0 glyphs drawn.
        const auto& layout = still ? still->layout : edit->layout;
        std::printf(", %zu glyphs drawn", layout ? layout->glyphs.size() : 0);
        // Only edit texts have these properties; a static text's line ends after the glyph count.
        if (edit) {
            std::printf(", %s, height %u twips%s%s", edit->html ? "html" : "plain",
                        edit->fontHeight, edit->useOutlines ? ", embedded font" : ", device font",
                        edit->border ? ", border" : "");
        }
        std::printf("\n");
    }
}

}  // namespace cli

/*
 * Routes each text tag to its parser and stores the result among the movie's characters under its
 * id. Texts are laid out before they are stored, with the fonts known at that moment, so tags have
 * to be read in file order. Font information changes a font that is already there.
 */
#include "movie/format/swf_writer.h"
#include "movie/text/parse_text.h"
#include "movie/text/text_layout.h"

namespace movie {

namespace {

template <typename T>
void Define(Movie& movie, uint16_t id, T&& character) {
    // The first definition of an id stands, as for every other character.
    if (movie.characters.count(id)) return;
    movie.characters.emplace(id, std::make_shared<const Character>(std::forward<T>(character)));
}

size_t GlyphsOf(const TextLayout& layout) { return layout.glyphs.size(); }

}  // namespace

bool IsTextTag(uint16_t code) {
    switch (code) {
        case tag::kDefineFont:
        case tag::kDefineFont2:
        case tag::kDefineFont3:
        case tag::kDefineFontInfo:
        case tag::kDefineFontInfo2:
        case tag::kDefineText:
        case tag::kDefineText2:
        case tag::kDefineEditText:
            return true;
        default:
            return false;
    }
}

// Returns false only when the context's budget is spent. A tag that can't be parsed is skipped
// with true, so reading goes on.
bool ReadTextTag(uint16_t code, BitReader& body, Movie& movie, ParseContext& context) {
    switch (code) {
        case tag::kDefineFont:
        case tag::kDefineFont2:
        case tag::kDefineFont3:
            if (auto font = ParseDefineFont(body, code, context)) Define(movie, font->id, std::move(*font));
            return !context.Exhausted();
        case tag::kDefineFontInfo:
        case tag::kDefineFontInfo2: {
            // FontInfoId works on a copy of the reader, so `body` still stands at the id when
            // ParseDefineFontInfo reads it again.
            const auto id = FontInfoId(body);
            if (!id) return true;
            const auto found = movie.characters.find(*id);
            if (found == movie.characters.end()) return true;
            const Font* font = std::get_if<Font>(found->second.get());
            if (font == nullptr) return true;
            // Stored characters are const and shared, so a copy is changed and put in the old
            // one's place; holders of the old pointer keep the font as it was.
            Font named = *font;
            ParseDefineFontInfo(body, code, context.Version(), named);
            found->second = std::make_shared<const Character>(std::move(named));
            return true;
        }
        case tag::kDefineText:
        case tag::kDefineText2: {
            auto text = ParseDefineText(body, code, context);
            // Nothing comes back both for a broken tag and for a spent budget; the context tells
            // which.
            if (!text) return !context.Exhausted();
            text->layout = LayOutStaticText(*text, movie);
            Define(movie, text->id, std::move(*text));
            return true;
        }
        case tag::kDefineEditText: {
            auto text = ParseDefineEditText(body, context.Version());
            if (!text) return true;
            text->layout = LayOutEditText(*text, movie);
            // Laid-out glyphs cost what edges do.
            if (!context.TakeEdges(GlyphsOf(*text->layout))) return false;
            Define(movie, text->id, std::move(*text));
            return true;
        }
        default:
            return true;
    }
}

}  // namespace movie

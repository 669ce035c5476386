// Lays out an edit text: styled characters, from its tag or from a script, into lines inside
// the box, each line placed by its paragraph's alignment.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "movie/text/device_fonts.h"
#include "movie/text/html_text.h"
#include "movie/text/text_layout.h"

namespace movie {

namespace {

// The gap between an edit text's box and its text, on every side.
constexpr double kGutter = 40;

// A face as the layout uses it: a font the movie carries, or the platform's.
struct Face {
    const Font* font = nullptr;
    std::shared_ptr<DeviceFace> device;
    std::unordered_map<uint16_t, uint32_t> glyphOfCode;  // embedded fonts
    double em = 1024, ascent = 0, descent = 0;           // em units
};

struct Piece {
    char32_t c = 0;
    uint32_t style = 0;
    const Face* face = nullptr;
    std::shared_ptr<const Shape> outline;  // none for a blank or a missing glyph
    double advance = 0;                    // twips
    double x = 0;                          // from the line's start, twips
    // Where the glyph is drawn, from the line's start: the player measures and wraps with
    // exact advances but places glyphs on whole twips, each advance cut down to one.
    double drawX = 0;
};

const Font* FontOf(uint16_t id, const Movie& movie) {
    const Character* character = movie.Find(id);
    return character ? std::get_if<Font>(character) : nullptr;
}

// An edit text's colour as the player paints it: white glyphs tinted by a multiplier of 8.8
// fixed point, which takes a level off most channels (#ff99cc shows as 255, 152, 203).
Rgba Tinted(Rgba c) {
    const auto tint = [](uint8_t v) {
        const uint32_t multiplier = uint32_t{v} * 256 / 255;
        return static_cast<uint8_t>(255 * multiplier >> 8);
    };
    return {tint(c.r), tint(c.g), tint(c.b), c.a};
}

// The style an edit text's tag gives its text before any markup.
TextStyle BaseStyle(const EditText& text, const Movie& movie) {
    TextStyle style;
    style.size = text.fontHeight;
    style.color = text.color.value_or(Rgba{0, 0, 0, 255});
    style.align = text.align;
    style.leftMargin = text.leftMargin;
    style.rightMargin = text.rightMargin;
    style.indent = text.indent;
    style.leading = text.leading;
    if (text.fontId) {
        if (const Font* font = FontOf(*text.fontId, movie)) {
            style.face = font->name;
            // HTML says itself where its text is bold or italic.
            style.bold = !text.html && font->bold;
            style.italic = !text.html && font->italic;
        }
    }
    if (style.face.empty()) style.face = text.fontClass.empty() ? "_serif" : text.fontClass;
    return style;
}

class EditLayout {
  public:
    EditLayout(const EditTextSettings& settings, const StyledText& styled, const Movie& movie)
        : box_(settings), styled_(styled), movie_(movie) {}

    std::shared_ptr<const TextLayout> Run() {
        auto layout = std::make_shared<TextLayout>();
        layout_ = layout.get();
        Rect bounds = box_.bounds;
        const bool any = !styled_.chars.empty() && !styled_.styles.empty();
        if (box_.autoSize != AutoSize::None) {
            // Measured first with room for every line, then laid out again in the box the text
            // makes, so aligned lines sit where the grown box puts them. No text leaves the
            // gutters.
            if (any) LayOutLines(bounds, true);
            bounds = Grown(bounds);
            *layout_ = TextLayout{};
        }
        if (any) LayOutLines(bounds, box_.autoSize != AutoSize::None);
        layout_->background = box_.background;
        layout_->border = box_.border;
        layout_->box = bounds;
        return layout;
    }

  private:
    Rect Grown(const Rect& bounds) const {
        Rect grown = bounds;
        // Held to a range where the box's sides stay 32-bit numbers, whatever a hostile text
        // measures.
        const auto whole = [](double twips) {
            return static_cast<int32_t>(std::ceil(std::clamp(twips, 0.0, 1e9)));
        };
        grown.yMax = bounds.yMin + whole(layout_->textHeight + 2 * kGutter);
        if (box_.wordWrap) return grown;
        const int32_t width = whole(layout_->textWidth + 2 * kGutter + margins_);
        if (box_.autoSize == AutoSize::Left) {
            grown.xMax = bounds.xMin + width;
        } else if (box_.autoSize == AutoSize::Right) {
            grown.xMin = bounds.xMax - width;
        } else {
            grown.xMin = bounds.xMin + (bounds.xMax - bounds.xMin - width) / 2;
            grown.xMax = grown.xMin + width;
        }
        return grown;
    }

    // The movie's font for a style: by name and style, then by name, then the text's own.
    const Font* EmbeddedFont(const TextStyle& style) const {
        const Font* byName = nullptr;
        for (const auto& [id, character] : movie_.characters) {
            const Font* font = std::get_if<Font>(character.get());
            if (font == nullptr || font->glyphs.empty() || font->name != style.face) continue;
            if (font->bold == style.bold && font->italic == style.italic) return font;
            if (byName == nullptr) byName = font;
        }
        if (byName) return byName;
        return box_.fontId ? FontOf(*box_.fontId, movie_) : nullptr;
    }

    const Face* FaceFor(const TextStyle& style) {
        const auto key = std::make_tuple(style.face, style.bold, style.italic);
        const auto found = faces_.find(key);
        if (found != faces_.end()) return &found->second;
        Face face;
        const Font* embedded = box_.embedFonts ? EmbeddedFont(style) : nullptr;
        if (embedded && !embedded->glyphs.empty()) {
            face.font = embedded;
            face.em = face.font->emSquare;
            face.ascent = face.font->ascent;
            face.descent = face.font->descent;
            for (size_t i = 0; i < face.font->codes.size(); ++i)
                face.glyphOfCode.emplace(face.font->codes[i], static_cast<uint32_t>(i));
        } else {
            // A font the movie carries no outlines for is the platform's to draw.
            face.device = OpenDeviceFace(style.face, style.bold, style.italic);
            if (face.device) {
                face.em = face.device->EmSquare();
                face.ascent = face.device->Ascent();
                face.descent = face.device->Descent();
            }
        }
        return &faces_.emplace(key, std::move(face)).first->second;
    }

    Piece MakePiece(const StyledChar& styled) {
        Piece piece;
        piece.c = box_.password && styled.c != U'\n' ? U'*' : styled.c;
        piece.style = styled.style;
        const TextStyle& style = styled_.styles[styled.style];
        piece.face = FaceFor(style);
        const Face& face = *piece.face;
        if (!(face.em > 0)) return piece;
        const double scale = style.size / face.em;
        if (face.font) {
            const auto glyph = face.glyphOfCode.find(static_cast<uint16_t>(piece.c));
            if (piece.c > 0xffff || glyph == face.glyphOfCode.end()) return piece;
            const uint32_t index = glyph->second;
            if (index < face.font->glyphs.size() && !face.font->glyphs[index]->edges.empty())
                piece.outline = face.font->glyphs[index];
            if (index < face.font->advances.size())
                piece.advance = face.font->advances[index] * scale;
        } else if (face.device) {
            if (auto glyph = face.device->Glyph(piece.c)) {
                if (glyph->outline && !glyph->outline->edges.empty())
                    piece.outline = glyph->outline;
                piece.advance = glyph->advance * scale;
            }
        }
        return piece;
    }

    double Kerning(const Piece& before, const Piece& piece) const {
        const TextStyle& style = styled_.styles[piece.style];
        if (!style.kerning || before.face != piece.face || piece.face->font == nullptr ||
            piece.face->font->kerning.empty() || before.c > 0xffff || piece.c > 0xffff)
            return 0;
        const auto found = piece.face->font->kerning.find(static_cast<uint32_t>(before.c) << 16 |
                                                          static_cast<uint32_t>(piece.c));
        if (found == piece.face->font->kerning.end()) return 0;
        return found->second * style.size / piece.face->em;
    }

    // Cut down to whole twips, as the player's baselines are.
    double Ascent(const Piece& p) const {
        return p.face->em > 0
                   ? std::floor(p.face->ascent * styled_.styles[p.style].size / p.face->em)
                   : 0;
    }
    double Descent(const Piece& p) const {
        return p.face->em > 0 ? p.face->descent * styled_.styles[p.style].size / p.face->em : 0;
    }

    static bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

    // Lines are laid out down the box until one starts below it, or all of them when `all`.
    void LayOutLines(const Rect& bounds, bool all) {
        const auto& chars = styled_.chars;
        double top = bounds.yMin + kGutter;
        bool firstLine = true;
        bool paragraphStart = true;
        std::vector<Piece> line;
        size_t i = 0;
        const TextStyle* paragraph = &styled_.styles[chars.front().style];
        while (true) {
            if (paragraphStart && i < chars.size()) paragraph = &styled_.styles[chars[i].style];
            const double left = bounds.xMin + kGutter + paragraph->leftMargin;
            const double right = bounds.xMax - kGutter - paragraph->rightMargin;
            margins_ = std::max(margins_, paragraph->leftMargin + paragraph->rightMargin);
            // Gather one line: to the paragraph's end, or as far as fits when wrapping.
            line.clear();
            const double start = paragraphStart ? paragraph->indent : 0;
            double x = start, drawX = start;
            size_t lastBreak = 0;  // pieces on the line up to and including its last blank
            bool endsParagraph = false;
            while (i < chars.size()) {
                if (chars[i].c == U'\n') {
                    ++i;
                    endsParagraph = true;
                    break;
                }
                Piece piece = MakePiece(chars[i]);
                // A line may run into the right gutter before it wraps.
                if (box_.wordWrap && !line.empty() && !IsSpace(piece.c) &&
                    left + x + piece.advance > right + kGutter) {
                    if (lastBreak > 0) {
                        // Back to the last blank: the word moves to the next line whole.
                        i -= line.size() - lastBreak;
                        line.resize(lastBreak);
                    }
                    break;
                }
                // Kerning moves a glyph by the pair it makes with the glyph before it.
                if (!line.empty()) {
                    const double kerning = Kerning(line.back(), piece);
                    x += kerning;
                    drawX += kerning;
                }
                piece.x = x;
                piece.drawX = drawX;
                x += piece.advance;
                drawX += std::floor(piece.advance);
                line.push_back(std::move(piece));
                ++i;
                if (IsSpace(line.back().c)) lastBreak = line.size();
            }
            const bool last = i >= chars.size();
            if (line.empty() && last && !endsParagraph && !firstLine) break;
            PlaceLine(line, left, right, start, top, firstLine, !(endsParagraph || last),
                      chars[std::min(i, chars.size()) - 1].style, paragraph->leading);
            firstLine = false;
            paragraphStart = endsParagraph;
            // A text taller than its box shows nothing more: lines below it are not laid out.
            if (last || (!all && top > bounds.yMax)) break;
        }
        layout_->textHeight = top - (bounds.yMin + kGutter);
    }

    void PlaceLine(std::vector<Piece>& line, double left, double right, double start, double& top,
                   bool firstLine, bool wrapped, uint32_t fallbackStyle, double leading) {
        double ascent = 0, descent = 0;
        for (const Piece& p : line) {
            ascent = std::max(ascent, Ascent(p));
            descent = std::max(descent, Descent(p));
        }
        if (line.empty()) {
            Piece blank;
            blank.style = fallbackStyle;
            blank.face = FaceFor(styled_.styles[fallbackStyle]);
            ascent = Ascent(blank);
            descent = Descent(blank);
        }
        if (!firstLine) top += leading;
        const double baseline = top + ascent;
        top = baseline + descent;
        // Blanks at the line's end take no room when it is aligned.
        size_t used = line.size();
        while (used > 0 && IsSpace(line[used - 1].c)) --used;
        const double width = used > 0 ? line[used - 1].x + line[used - 1].advance - start : 0;
        // Measured, they count, except the blanks a line wrapped at: a script's trailing blanks
        // widen the text and its grown box.
        const size_t measured = wrapped ? used : line.size();
        if (measured > 0) {
            const Piece& end = line[measured - 1];
            layout_->textWidth = std::max(layout_->textWidth, end.x + end.advance);
        }
        const TextAlign align =
            line.empty() ? TextAlign::Left : styled_.styles[line[0].style].align;
        const double room = right - left - start - width;
        double shift = 0;
        double perBlank = 0;
        if (align == TextAlign::Right) {
            shift = room;
        } else if (align == TextAlign::Center) {
            shift = room / 2;
        } else if (align == TextAlign::Justify && wrapped) {
            size_t blanks = 0;
            for (size_t k = 0; k < used; ++k) blanks += IsSpace(line[k].c) ? 1 : 0;
            if (blanks > 0 && room > 0) perBlank = room / blanks;
        }
        double spread = 0;
        for (size_t k = 0; k < line.size(); ++k) {
            const Piece& p = line[k];
            const TextStyle& style = styled_.styles[p.style];
            const double x = left + p.drawX + shift + spread;
            if (IsSpace(p.c)) spread += perBlank;
            if (p.outline && p.face->em > 0) {
                const double scale = style.size / p.face->em;
                layout_->glyphs.push_back(
                    {p.outline, Matrix{scale, 0, 0, scale, x, baseline}, Tinted(style.color)});
            }
            if (style.underline && k < used) {
                const double thickness = std::max(20.0, style.size / 20);
                const Rect bar{
                    static_cast<int32_t>(std::lround(x)),
                    static_cast<int32_t>(
                        std::lround(x + p.advance + (IsSpace(p.c) ? perBlank : 0))),
                    static_cast<int32_t>(std::lround(baseline + style.size / 20)),
                    static_cast<int32_t>(std::lround(baseline + style.size / 20 + thickness))};
                if (bar.xMax > bar.xMin)
                    layout_->glyphs.push_back({RectangleOutline(bar), {}, Tinted(style.color)});
            }
        }
    }

    const EditTextSettings& box_;
    const StyledText& styled_;
    const Movie& movie_;
    TextLayout* layout_ = nullptr;
    double margins_ = 0;  // the widest the paragraphs' margins take, twips
    std::map<std::tuple<std::string, bool, bool>, Face> faces_;
};

}  // namespace

std::shared_ptr<const TextLayout> LayOutEditText(const EditTextSettings& settings,
                                                 const StyledText& text, const Movie& movie) {
    return EditLayout(settings, text, movie).Run();
}

std::shared_ptr<const TextLayout> LayOutEditText(const EditText& text, const Movie& movie) {
    EditTextSettings box;
    box.bounds = text.bounds;
    box.wordWrap = text.wordWrap;
    box.password = text.password;
    box.embedFonts = text.useOutlines;
    box.fontId = text.fontId;
    box.autoSize = text.autoSize ? AutoSize::Left : AutoSize::None;
    if (text.border) {
        box.background = Rgba{255, 255, 255, 255};
        box.border = Rgba{0, 0, 0, 255};
    }
    StyledText styled;
    if (!text.initialText.empty()) {
        const TextStyle base = BaseStyle(text, movie);
        styled = text.html ? ReadHtmlText(text.initialText, base)
                           : ReadPlainText(text.initialText, base);
        if (styled.styles.empty()) styled.styles.push_back(base);
    }
    return LayOutEditText(box, styled, movie);
}

}  // namespace movie

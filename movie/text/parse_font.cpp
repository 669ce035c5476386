#include <algorithm>

#include "movie/format/shape_records.h"
#include "movie/format/swf_writer.h"
#include "movie/text/parse_text.h"
#include "movie/format/text_strings.h"

namespace movie {

namespace {

// A glyph's outline: a shape without styles of its own, whose fill 1 is the text's colour.
std::shared_ptr<const Shape> ReadGlyph(std::span<const uint8_t> bytes, ParseContext& context) {
    Shape glyph;
    glyph.fills.push_back(SolidFill({255, 255, 255, 255}));
    glyph.groups.push_back({1, 0});
    BitReader r(bytes);
    const unsigned fillBits = r.UB(4);
    const unsigned lineBits = r.UB(4);
    if (!r.Failed()) ReadShapeRecords(r, 1, glyph, fillBits, lineBits, context);
    // Lines a glyph might select have no style to draw with; extra fills neither.
    for (Edge& edge : glyph.edges) {
        edge.line = 0;
        if (edge.fill0 > 1) edge.fill0 = 0;
        if (edge.fill1 > 1) edge.fill1 = 0;
    }
    glyph.fills.resize(1);
    glyph.lines.clear();
    glyph.groups.assign(1, {1, 0});
    return std::make_shared<const Shape>(std::move(glyph));
}

// The glyph shapes of `table`, the bytes from the start of its offsets: glyph i runs from
// starts[i] to the next glyph's start (the last to `end`). An offset that points into the offsets
// themselves or outside the table gives an empty glyph.
bool ReadGlyphs(std::span<const uint8_t> table, const std::vector<size_t>& starts, size_t end,
                size_t headerEnd, Font& font, ParseContext& context) {
    if (!context.TakeStyles(starts.size())) return false;
    end = std::min(end, table.size());
    font.glyphs.reserve(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t from = starts[i];
        const size_t to = i + 1 < starts.size() ? starts[i + 1] : end;
        if (from < headerEnd || from >= table.size()) {
            font.glyphs.push_back(std::make_shared<const Shape>());
            continue;
        }
        const size_t stop = std::clamp(to, from, table.size());
        font.glyphs.push_back(ReadGlyph(table.subspan(from, stop - from), context));
        if (context.Exhausted()) return false;
    }
    return true;
}

std::optional<Font> ReadDefineFont1(BitReader& r, Font font, ParseContext& context) {
    const std::span<const uint8_t> table = r.Bytes(r.Remaining());
    BitReader offsets(table);
    // The first glyph starts right after the offsets, which tells how many there are.
    const size_t count = offsets.U16() / 2;
    // A first offset below 2 leaves room for no offset table at all: a font without glyphs.
    if (offsets.Failed() || count == 0) return font;
    std::vector<size_t> starts(count);
    starts[0] = count * 2;
    for (size_t i = 1; i < count; ++i) starts[i] = offsets.U16();
    if (offsets.Failed()) return std::nullopt;
    if (!ReadGlyphs(table, starts, table.size(), count * 2, font, context)) return std::nullopt;
    return font;
}

}  // namespace

std::optional<Font> ParseDefineFont(BitReader& r, uint16_t code, ParseContext& context) {
    Font font;
    font.id = r.U16();
    if (r.Failed()) return std::nullopt;
    if (code == tag::kDefineFont) return ReadDefineFont1(r, std::move(font), context);
    const uint8_t flags = r.U8();
    r.U8();  // language
    const uint8_t nameLength = r.U8();
    font.name = TextToUtf8(TrimZeros(r.Bytes(nameLength)), context.Version());
    const size_t count = r.U16();
    if (r.Failed()) return std::nullopt;
    const bool hasLayout = flags & 0x80, wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04 || code == tag::kDefineFont3;
    font.italic = flags & 0x02;
    font.bold = flags & 0x01;
    if (code == tag::kDefineFont3) font.emSquare = 20480;
    const std::span<const uint8_t> table = r.Bytes(r.Remaining());
    BitReader offsets(table);
    const size_t width = wideOffsets ? 4 : 2;
    // Every glyph needs its offset: a count beyond what the tag holds is a lie.
    if (count > table.size() / width) return std::nullopt;
    std::vector<size_t> starts(count);
    for (size_t& start : starts) start = wideOffsets ? offsets.U32() : offsets.U16();
    size_t codeOffset = wideOffsets ? offsets.U32() : offsets.U16();
    if (offsets.Failed()) {
        if (count > 0) return std::nullopt;
        return font;
    }
    const size_t headerEnd = (count + 1) * width;
    if (!ReadGlyphs(table, starts, codeOffset, headerEnd, font, context)) return std::nullopt;
    if (codeOffset < headerEnd || codeOffset > table.size()) return font;
    BitReader rest(table.subspan(codeOffset));
    font.codes.resize(count);
    for (uint16_t& c : font.codes) c = wideCodes ? rest.U16() : rest.U8();
    if (rest.Failed()) {
        font.codes.clear();
        return font;
    }
    if (!hasLayout) return font;
    font.ascent = rest.S16();
    font.descent = rest.S16();
    font.leading = rest.S16();
    std::vector<int16_t> advances(count);
    for (int16_t& a : advances) a = rest.S16();
    if (rest.Failed()) return font;
    font.advances = std::move(advances);
    // Glyph bounds, which the layout does not use, then the kerning pairs.
    for (size_t i = 0; i < count && !rest.Failed(); ++i) rest.ReadRect();
    const size_t pairs = rest.U16();
    const size_t pairBytes = wideCodes ? 6 : 4;
    if (rest.Failed() || pairs > rest.Remaining() / pairBytes) return font;
    for (size_t i = 0; i < pairs; ++i) {
        const uint32_t first = wideCodes ? rest.U16() : rest.U8();
        const uint32_t second = wideCodes ? rest.U16() : rest.U8();
        const int16_t adjustment = rest.S16();
        font.kerning.emplace(first << 16 | second, adjustment);
    }
    return font;
}

std::optional<uint16_t> FontInfoId(BitReader body) {
    const uint16_t id = body.U16();
    return body.Failed() ? std::nullopt : std::optional<uint16_t>(id);
}

void ParseDefineFontInfo(BitReader& r, uint16_t code, uint8_t version, Font& font) {
    r.U16();
    const uint8_t nameLength = r.U8();
    std::string name = TextToUtf8(TrimZeros(r.Bytes(nameLength)), version);
    const uint8_t flags = r.U8();
    if (code == tag::kDefineFontInfo2) r.U8();  // language
    if (r.Failed()) return;
    font.name = std::move(name);
    font.italic = flags & 0x04;
    font.bold = flags & 0x02;
    const bool wideCodes = flags & 0x01 || code == tag::kDefineFontInfo2;
    std::vector<uint16_t> codes(std::min(font.glyphs.size(), r.Remaining()));
    for (uint16_t& c : codes) c = wideCodes ? r.U16() : r.U8();
    if (!r.Failed()) font.codes = std::move(codes);
}

}  // namespace movie

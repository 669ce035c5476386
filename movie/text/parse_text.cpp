/*
 * Decodes the bodies of static and edit text tags into StaticText and EditText. Fields are read
 * strictly in the order they are stored, with flags telling which are present, so moving a read
 * shifts everything after it. The reader's failure state is checked after groups of reads rather
 * than after each one.
 */
#include "movie/text/parse_text.h"

#include "movie/format/swf_writer.h"
#include "movie/format/text_strings.h"

namespace movie {

std::optional<StaticText> ParseDefineText(BitReader& r, uint16_t code, ParseContext& context) {
    StaticText text;
    text.id = r.U16();
    text.bounds = r.ReadRect();
    text.matrix = r.ReadMatrix();
    const unsigned glyphBits = r.U8();
    const unsigned advanceBits = r.U8();
    // Both widths are checked before they are used for reading glyphs.
    if (r.Failed() || glyphBits > 32 || advanceBits > 32) return std::nullopt;
    // A record that omits a field keeps the value of an earlier one.
    TextRun style;  // what the records so far have set
    // Also carried over: a run starting at 100 with advances 50 and 60 leaves the next at 210,
    // unless that sets its own x.
    int32_t penX = 0;
    while (true) {
        const uint8_t flags = r.U8();
        if (r.Failed() || flags == 0) break;
        // A record of another type has no known length: the rest of the text is dropped.
        if ((flags & 0x80) == 0) break;
        if (flags & 0x08) style.fontId = r.U16();
        if (flags & 0x04) style.color = code == tag::kDefineText2 ? r.ReadRgba() : r.ReadRgb();
        if (flags & 0x01) penX = r.S16();
        if (flags & 0x02) style.y = r.S16();
        // Shares its flag with the font id but is stored after the colour and the offsets.
        if (flags & 0x08) style.height = r.U16();
        const uint8_t count = r.U8();
        if (r.Failed()) break;
        TextRun run = style;
        run.x = penX;
        // Each glyph costs what an edge of a shape does, so a text is bounded like shapes.
        if (!context.TakeEdges(count)) return std::nullopt;
        run.glyphs.resize(count);
        for (TextGlyph& glyph : run.glyphs) {
            glyph.index = r.UB(glyphBits);
            glyph.advance = r.SB(advanceBits);
            penX += glyph.advance;
        }
        // Glyph entries are packed in bits; the next record starts on a whole byte.
        r.Align();
        // Drops the run cut short and keeps those before it.
        if (r.Failed()) break;
        text.runs.push_back(std::move(run));
    }
    return text;
}

std::optional<EditText> ParseDefineEditText(BitReader& r, uint8_t version) {
    EditText text;
    text.id = r.U16();
    text.bounds = r.ReadRect();
    const uint8_t a = r.U8();
    const uint8_t b = r.U8();
    if (r.Failed()) return std::nullopt;
    const bool hasText = a & 0x80, hasColor = a & 0x04, hasMaxLength = a & 0x02;
    const bool hasFont = a & 0x01, hasFontClass = b & 0x80, hasLayout = b & 0x20;
    text.wordWrap = a & 0x40;
    text.multiline = a & 0x20;
    text.password = a & 0x10;
    text.readOnly = a & 0x08;
    text.autoSize = b & 0x40;
    text.noSelect = b & 0x10;
    text.border = b & 0x08;
    text.html = b & 0x02;
    text.useOutlines = b & 0x01;
    if (hasFont) text.fontId = r.U16();
    if (hasFontClass) text.fontClass = r.String();
    if (hasFont || hasFontClass) text.fontHeight = r.U16();
    if (hasColor) text.color = r.ReadRgba();
    if (hasMaxLength) text.maxLength = r.U16();
    if (hasLayout) {
        const uint8_t align = r.U8();
        // The cast relies on TextAlign being numbered as in the tag; values above 3 become Left.
        text.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
        text.leftMargin = r.U16();
        text.rightMargin = r.U16();
        text.indent = r.U16();
        text.leading = r.S16();
    }
    // Read whatever the flags say, and before the initial text.
    text.variableName = TextToUtf8(r.String(), version);
    if (hasText) text.initialText = TextToUtf8(r.String(), version);
    if (r.Failed()) return std::nullopt;
    return text;
}

}  // namespace movie

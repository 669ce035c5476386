#pragma once
// Reading the text tags: fonts and their information, static texts and edit texts.

#include <cstdint>
#include <optional>

#include "movie/format/bit_reader.h"
#include "movie/model.h"
#include "movie/format/parse_context.h"

namespace movie {

// DefineFont, DefineFont2 or DefineFont3.
std::optional<Font> ParseDefineFont(BitReader& body, uint16_t code, ParseContext& context);
// DefineFontInfo or DefineFontInfo2 into the font it names, when `font` is that font.
void ParseDefineFontInfo(BitReader& body, uint16_t code, uint8_t version, Font& font);
// The font id a DefineFontInfo body names.
std::optional<uint16_t> FontInfoId(BitReader body);
// DefineText or DefineText2; glyphs counted against the edge budget.
std::optional<StaticText> ParseDefineText(BitReader& body, uint16_t code, ParseContext& context);
std::optional<EditText> ParseDefineEditText(BitReader& body, uint8_t version);

}  // namespace movie

#pragma once
// Reading the text tags: fonts and their information, static texts and edit texts.

#include <cstdint>
#include <optional>

#include "movie/bit_reader.h"
#include "movie/model.h"
#include "movie/parse_context.h"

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

namespace movie {

// Reads one text tag (any of the above) into the movie's dictionary, laying texts out with
// the fonts defined so far. False once a budget is spent.
bool ReadTextTag(uint16_t code, BitReader& body, Movie& movie, ParseContext& context);
bool IsTextTag(uint16_t code);

}  // namespace movie

#pragma once
// The text of an edit text as styled characters: its HTML read by the subset edit texts allow
// (<p align>, <br>, <font face size color>, <b>, <i>, <u>, entities), or its plain text in one
// style. Unknown tags are skipped, unclosed tags run to the end, a tag never closed by '>' ends
// the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie/model.h"

namespace movie {

struct TextStyle {
    std::string face;
    double size = 240;  // twips
    Rgba color{0, 0, 0, 255};
    bool bold = false, italic = false, underline = false;
    bool kerning = false;  // the font's kerning pairs apply
    TextAlign align = TextAlign::Left;
    // The paragraph's own, taken from its first character: twips.
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
    bool operator==(const TextStyle&) const = default;
};

struct StyledChar {
    char32_t c = 0;    // '\n' ends a paragraph
    uint32_t style = 0;  // index into StyledText::styles
};

struct StyledText {
    std::vector<TextStyle> styles;
    std::vector<StyledChar> chars;
};

// Bounds the work on a hostile text: characters past this are dropped.
inline constexpr size_t kMaxTextChars = 1 << 20;

StyledText ReadHtmlText(std::string_view html, const TextStyle& base);
StyledText ReadPlainText(std::string_view text, const TextStyle& base);

}  // namespace movie

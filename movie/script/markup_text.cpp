/*
 * Turns the name between '&' and ';' into its character, and writes characters out so that
 * markup-significant ones come back as such names.
 */
#include "movie/script/markup_text.h"

#include <cstdlib>

#include "movie/script/value.h"

namespace movie::script {

char32_t DecodeEntity(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    if (name == "nbsp") return 0xA0;
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits(name.substr(hex ? 2 : 1));
        // Seven digits are enough for the highest code point in either base, 10FFFF or 1114111.
        if (digits.empty() || digits.size() > 7) return 0;
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // A stray character stops strtoul early, so "#12z" fails. Zero marks failure, which is why
        // "#0" is refused too.
        if (*end != 0 || v == 0 || v > 0x10FFFF) return 0;
        return static_cast<char32_t>(v);
    }
    return 0;
}

void AppendMarkupEscaped(std::string& out, char32_t c) {
    switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: AppendUtf8(out, c);
    }
}

}  // namespace movie::script

/*
 * Converts the byte strings of movie text to UTF-8, and UTF-8 to code points. Below version 6 each
 * byte goes through AppendUtf8; from 6 on bytes are copied unchecked, so malformed sequences
 * remain until Utf8ToCodePoints replaces them.
 */
#include "movie/format/text_strings.h"

#include <algorithm>

namespace movie {

// Without a zero byte the whole span comes back; the result views the caller's memory and copies
// nothing.
std::span<const uint8_t> TrimZeros(std::span<const uint8_t> bytes) {
    const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes.first(static_cast<size_t>(zero - bytes.begin()));
}

void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&out](uint32_t b) { out.push_back(static_cast<char>(b)); };
    const uint32_t v = c;
    if (v < 0x80) {
        put(v);
    } else if (v < 0x800) {
        put(0xc0 | (v >> 6));
        put(0x80 | (v & 0x3f));
    } else if (v < 0x10000) {
        put(0xe0 | (v >> 12));
        put(0x80 | ((v >> 6) & 0x3f));
        put(0x80 | (v & 0x3f));
    } else {
        put(0xf0 | (v >> 18));
        put(0x80 | ((v >> 12) & 0x3f));
        put(0x80 | ((v >> 6) & 0x3f));
        put(0x80 | (v & 0x3f));
    }
}

std::string TextToUtf8(std::span<const uint8_t> bytes, uint8_t version) {
    if (version >= 6) return std::string(bytes.begin(), bytes.end());
    std::string out;
    // Each byte is taken as the code point of the same value, so 0xE9 becomes the two bytes C3 A9.
    for (uint8_t b : bytes) AppendUtf8(out, b);
    return out;
}

std::string TextToUtf8(std::string_view text, uint8_t version) {
    return TextToUtf8(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        version);
}

std::u32string Utf8ToCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2
                                 : (b & 0xf8) == 0xf0 ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, before its continuation bytes
        // are read.
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1f) : extra == 2 ? (b & 0x0f) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (next & 0x3f);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips the lead byte alone, so the byte that broke the sequence is read afresh: E2 41
            // 42 gives U+FFFD, A, B.
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

}  // namespace movie

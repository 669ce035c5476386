/*
 * Converts script values between numbers, text and 32-bit integers, compares names, and moves text
 * between UTF-8 bytes and code points or UTF-16 units. Number parsing takes the movie's version
 * because both the accepted forms and the result for bad text depend on it. Name comparison has a
 * quick path for ASCII and otherwise folds case by way of UTF-16. The UTF-16 functions are built
 * on the UTF-8 ones, so a change in how bad bytes decode also changes case folding. Nothing here
 * keeps state between calls.
 */
#include "movie/script/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "movie/script/case_map.h"

namespace movie::script {

// Tests the pointer, not the type. The empty string is static so that the returned reference
// outlives the call.
const std::string& Value::Text() const {
    static const std::string empty;
    return string ? *string : empty;
}

std::string NumberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    // Catches negative zero too, which %g would print as "-0".
    if (n == 0) return "0";
    char text[40];
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as 0.3. %g takes the exponent form
    // for exponents below -4 or from 15 up: 1e14 prints in full, 1e15 as "1e+15".
    std::snprintf(text, sizeof text, "%.15g", n);
    std::string s = text;
    // %g writes "1e+15" and "1e-05"; the player writes "1e+15" and "1e-5".
    const auto e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    // %g puts a sign and at least two digits after the 'e', so these reads stay inside the string.
    // "1e-05" gives '-' and "05", which the loop cuts to "5".
    char sign = s[e + 1];
    std::string digits = s.substr(e + 2);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    return mantissa + "e" + sign + digits;
}

std::string NumberToRadix(double n, int radix) {
    // Radix 10 leaves here and so keeps its fraction; the other radixes lose theirs in the integer
    // conversion.
    if (radix < 2 || radix > 36 || radix == 10) return NumberToString(n);
    if (!std::isfinite(n)) return NumberToString(n);
    // The player converts to a 32-bit integer first.
    int64_t v = ToInt32(n);
    bool negative = v < 0;
    // Negating in 64 bits keeps -2147483648 from overflowing.
    uint64_t u = static_cast<uint64_t>(negative ? -v : v);
    std::string out;
    // Digits come out lowest first, so each goes in at the front: 255 in radix 16 gives 'f', then
    // 'f' again. The body runs before the test so that zero still yields "0".
    do {
        out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % radix]);
        u /= static_cast<uint64_t>(radix);
    } while (u != 0);
    if (negative) out.insert(out.begin(), '-');
    return out;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

// Tries hexadecimal, then octal, then decimal, and the first form that fits decides. Leading white
// space is skipped, but from version 5 on trailing white space makes the text invalid.
double StringToNumber(std::string_view text, int version) {
    const double invalid = version < 5 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    std::string_view t = text.substr(i);
    if (t.empty()) return invalid;
    // Hexadecimal, with an optional sign, is read by version 6 and later.
    if (version >= 6 && t.size() > 2) {
        size_t p = 0;
        bool negative = false;
        if (t[0] == '-' || t[0] == '+') {
            negative = t[0] == '-';
            p = 1;
        }
        // At least one character must follow the "0x". A bare "0x" falls through to the decimal
        // rules, which refuse it because of the 'x'.
        if (t.size() > p + 2 && t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
            // Hexadecimal and octal texts are read into 32 bits, wrapping, as a signed integer.
            uint32_t value = 0;
            for (size_t k = p + 2; k < t.size(); ++k) {
                const char c = t[k];
                int digit = -1;
                if (c >= '0' && c <= '9') digit = c - '0';
                else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                if (digit < 0) return invalid;
                value = value * 16u + static_cast<uint32_t>(digit);
            }
            // "0xFFFFFFFF" wraps to -1. The sign is applied afterwards, on the double, so negating
            // the lowest 32-bit value cannot overflow.
            const double n = static_cast<int32_t>(value);
            return negative ? -n : n;
        }
    }
    // A leading zero makes an integer of octal digits octal, as the player reads it.
    // Not after leading white space, which makes the text decimal.
    if (version >= 6 && i == 0) {
        size_t p = 0;
        bool negative = false;
        if (t[0] == '-' || t[0] == '+') {
            negative = t[0] == '-';
            p = 1;
        }
        // A lone "0" is left to the decimal rules. "010" gives 8, while "08" and "0.5" hold a
        // character that is not an octal digit and are read as decimal.
        if (t.size() > p + 1 && t[p] == '0') {
            uint32_t value = 0;
            bool octal = true;
            for (size_t k = p + 1; k < t.size() && octal; ++k) {
                if (t[k] < '0' || t[k] > '7') octal = false;
                else value = value * 8u + static_cast<uint32_t>(t[k] - '0');
            }
            const double n = static_cast<int32_t>(value);
            if (octal) return negative ? -n : n;
        }
    }
    // Decimal: sign, digits, fraction, exponent; nothing else may follow.
    size_t p = 0;
    if (p < t.size() && (t[p] == '-' || t[p] == '+')) ++p;
    if (t.substr(p) == "Infinity") return invalid;
    size_t digits = 0;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p, ++digits;
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p, ++digits;
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass and "." does not.
    if (digits == 0) return invalid;
    // Version 4 reads the number at the start of a text and ignores what follows.
    const bool prefixOnly = version < 5;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        size_t q = p + 1;
        if (q < t.size() && (t[q] == '-' || t[q] == '+')) ++q;
        size_t expDigits = 0;
        while (q < t.size() && t[q] >= '0' && t[q] <= '9') ++q, ++expDigits;
        // The exponent is taken only when it has a digit. In "1e+" p stays at the 'e', which gives
        // 1 in version 4 and NaN later.
        if (expDigits > 0) p = q;
    }
    if (p != t.size() && !prefixOnly) return invalid;
    // strtod needs a terminated string, which a view does not promise. Copying only the checked
    // part also keeps strtod from reading forms of its own, such as "nan".
    std::string copy(t.substr(0, p));
    return std::strtod(copy.c_str(), nullptr);
}

bool SameName(std::string_view a, std::string_view b, bool caseSensitive) {
    if (caseSensitive) return a == b;
    // When either name has a non-ASCII byte, both go through FoldCase, so the two sides are always
    // folded by the same rules.
    if (IsAscii(a) && IsAscii(b)) return SameLabel(a, b);
    return FoldCase(a) == FoldCase(b);
}

// Bytes outside A to Z are compared as they are, so accented letters must match exactly.
bool SameLabel(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string FoldCase(std::string_view name) {
    std::string out(name);
    if (IsAscii(name)) {
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // ToLowerChar works on single UTF-16 units, hence the detour. Bytes that were not valid UTF-8
    // come back encoded as characters, so the result can be longer than the name.
    std::u16string units = DecodeUtf16(name);
    for (char16_t& c : units) c = ToLowerChar(c);
    return EncodeUtf16(units);
}

// Drops the fraction, then wraps modulo 2^32: 4294967297 gives 1 and 2147483648 gives -2147483648.
// NaN and the infinities give 0.
int32_t ToInt32(double n) {
    if (!std::isfinite(n)) return 0;
    double t = std::trunc(n);
    double m = std::fmod(t, 4294967296.0);
    // fmod keeps the sign of its first argument, and converting a negative double to unsigned is
    // undefined. -1 becomes 4294967295 here, and then -1 again as a signed integer.
    if (m < 0) m += 4294967296.0;
    uint32_t u = static_cast<uint32_t>(m);
    return static_cast<int32_t>(u);
}

uint32_t ToUint32(double n) {
    return static_cast<uint32_t>(ToInt32(n));
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t c = b;
        // The lead byte gives the number of continuation bytes and the top bits of the character.
        // Bytes from 0xf8 up land in the 0xe0 branch and are turned away by the test on b below.
        if (b >= 0xf0 && b < 0xf8) extra = 3, c = b & 0x07;
        else if (b >= 0xe0) extra = 2, c = b & 0x0f;
        else if (b >= 0xc0) extra = 1, c = b & 0x1f;
        bool ok = b < 0x80 || (extra > 0 && b < 0xf8 && i + extra < text.size() + 0);
        if (ok && extra > 0) {
            if (i + extra >= text.size() + 1) ok = false;
            for (size_t k = 1; ok && k <= extra; ++k) {
                if (i + k >= text.size()) {
                    ok = false;
                    break;
                }
                // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                const auto cont = static_cast<unsigned char>(text[i + k]);
                if ((cont & 0xc0) != 0x80) ok = false;
                else c = (c << 6) | (cont & 0x3f);
            }
        }
        // Pushes the byte itself, since c may be half built, and moves on by one so that the
        // following bytes get their own chance as lead bytes.
        if (!ok) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

// Picks the shortest form that holds the character: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | ((c >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

std::u16string DecodeUtf16(std::string_view text) {
    std::u16string out;
    for (char32_t c : DecodeUtf8(text)) {
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (c & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string EncodeUtf16(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a high surrogate with the low one right after it and skips that second unit. A
        // surrogate without its partner falls to the next branch.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] <= 0xdfff) {
            c = 0x10000 + ((c - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c <= 0xdfff) {
            c = 0xfffd;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace movie::script

/*
 * Reads the arguments from the left: blanks, a / or - with p or P, then a decimal window handle.
 * Text that breaks this pattern gives the default StartMode, which is full screen.
 */
#include "player/start_mode.h"

#include <cwctype>
#include <limits>

namespace player {

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The decimal number at `at`, skipping blanks and one ':' before it; zero when there is none or it
// does not fit a handle.
uintptr_t ReadHandle(const std::wstring& text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == L':') ++at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    uintptr_t value = 0;
    bool digits = false;
    for (; at < text.size() && std::iswdigit(text[at]); ++at) {
        const unsigned digit = static_cast<unsigned>(text[at] - L'0');
        // Tested before multiplying, so the value cannot wrap: with 32-bit handles, 429496729 may
        // still take the digit 5 (4294967295), while 6 gives 0.
        if (value > (std::numeric_limits<uintptr_t>::max() - digit) / 10) return 0;
        value = value * 10 + digit;
        digits = true;
    }
    // "12x" gives 0, but text after a blank is ignored, so "12 x" gives 12.
    if (!digits || (at < text.size() && !IsBlank(text[at]))) return 0;
    return value;
}

}  // namespace

StartMode ParseStartMode(const std::wstring& arguments) {
    std::size_t at = 0;
    while (at < arguments.size() && IsBlank(arguments[at])) ++at;
    if (at + 1 >= arguments.size()) return {};
    if (arguments[at] != L'/' && arguments[at] != L'-') return {};
    if (arguments[at + 1] != L'p' && arguments[at + 1] != L'P') return {};
    const std::size_t after = at + 2;
    // Longer words such as /print are refused here.
    if (after < arguments.size() && !IsBlank(arguments[after]) && arguments[after] != L':')
        return {};
    const uintptr_t host = ReadHandle(arguments, after);
    if (host == 0) return {};
    return {true, host};
}

}  // namespace player

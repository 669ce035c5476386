/*
 * ANSI bytes are taken to be UTF-8 here, so both conversions forward to the UTF-8 helpers.
 */
#include "common/ansi_text.h"

#include "common/utf8.h"

namespace varnex {

std::optional<std::string> AnsiFromWide(const std::wstring& text) {
    return Utf8FromWide(text);
}

std::optional<std::wstring> WideFromAnsi(const std::string& bytes) {
    return WideFromUtf8(bytes);
}

}  // namespace varnex

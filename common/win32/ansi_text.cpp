#include "common/ansi_text.h"

#include <windows.h>

namespace varnex {

namespace {

std::optional<std::wstring> Decode(const std::string& bytes, DWORD flags) {
    if (bytes.empty()) return std::wstring();
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_ACP, flags, bytes.data(), size, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring text(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_ACP, flags, bytes.data(), size, text.data(), needed) != needed) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::string> AnsiFromWide(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr) !=
        needed) {
        return std::nullopt;
    }
    // Characters outside the code page come out as '?' or as a look-alike ("best fit"); only a
    // conversion that reads back to the same text is exact.
    const auto back = Decode(bytes, 0);
    if (!back || *back != text) return std::nullopt;
    return bytes;
}

std::optional<std::wstring> WideFromAnsi(const std::string& bytes) {
    return Decode(bytes, MB_ERR_INVALID_CHARS);
}

}  // namespace varnex

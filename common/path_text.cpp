#include "common/path_text.h"

namespace varnex {

void SplitText(std::wstring text, std::wstring delimiter, std::vector<std::wstring>& paths) {
    paths.assign(1, std::wstring());
    const size_t first = delimiter.empty() ? std::wstring::npos : text.find(delimiter);
    if (first == std::wstring::npos) {
        paths.push_back(text);
        return;
    }
    std::wstring folder = text.substr(0, first);
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    size_t p = first;
    for (;;) {
        const size_t nameStart = p + delimiter.size();
        const size_t q = text.find(delimiter, nameStart);
        if (q == nameStart) break;  // two delimiters in a row end the list
        // A last name without its delimiter still names a file; take it rather than lose it.
        const size_t nameEnd = q == std::wstring::npos ? text.size() : q;
        if (nameEnd == nameStart) break;
        paths.push_back(folder + text.substr(nameStart, nameEnd - nameStart));
        if (q == std::wstring::npos) break;
        p = q;
    }
    if (paths.size() == 1) paths.push_back(text.substr(0, first));
}

std::wstring LastPart(const std::wstring& text, const std::wstring& delimiter,
                      FinalDelimiter final) {
    if (delimiter.empty() || text.empty()) return text;
    size_t searchFrom = std::wstring::npos;
    if (final == FinalDelimiter::Ignored) {
        // A one-character text leaves nothing to search: it is its own last part.
        if (text.size() < 2) return text;
        searchFrom = text.size() - 2;
    }
    const size_t at = text.rfind(delimiter, searchFrom);
    if (at == std::wstring::npos) return text;
    return text.substr(at + delimiter.size());
}

std::wstring TrimAtNull(const std::wstring& text) {
    const size_t at = text.find(L'\0');
    return at == std::wstring::npos ? text : text.substr(0, at);
}

}  // namespace varnex

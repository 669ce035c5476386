/*
 * Reads one string from the registry under the current user, first asking for its size and then
 * for its text. A missing value, a type other than REG_SZ and a failed read all give an empty
 * string, as an empty value does.
 */
#include "controls/win32/settings_store_win32.h"

#include <windows.h>

#include <vector>

namespace controls {

std::wstring RegistrySettingsStore::Read(const std::wstring& application,
                                         const std::wstring& section,
                                         const std::wstring& key) const {
    const std::wstring subKey =
        L"Software\\VB and VBA Program Settings\\" + application + L"\\" + section;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), key.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // The value may grow between the two reads; ask again with the size it reports then.
    std::vector<wchar_t> text;
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        // One character more than reported: 8 bytes give room for 5 characters. If the 10 bytes
        // then offered are too few, the call overwrites that count with the size it needs.
        text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), key.c_str(), RRF_RT_REG_SZ,
                              nullptr, text.data(), &bytes);
    }
    if (status != ERROR_SUCCESS) return {};
    return std::wstring(text.data());
}

}  // namespace controls

#pragma once
// Per-user text settings addressed by application, section and key, read only. Hosts outside the
// suite write them; a value that is missing reads as the empty text.

#include <string>

namespace controls {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::wstring Read(const std::wstring& application, const std::wstring& section,
                              const std::wstring& key) const = 0;
};

}  // namespace controls

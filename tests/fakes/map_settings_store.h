#pragma once
// Per-user settings kept in a map; a value never set reads as the empty text, as in the real store.

#include <map>
#include <string>
#include <tuple>

#include "controls/settings_store.h"

namespace fakes {

class MapSettingsStore : public controls::SettingsStore {
  public:
    void Set(const std::wstring& application, const std::wstring& section, const std::wstring& key,
             const std::wstring& value) {
        values_[{application, section, key}] = value;
    }
    std::wstring Read(const std::wstring& application, const std::wstring& section,
                      const std::wstring& key) const override {
        const auto found = values_.find({application, section, key});
        return found == values_.end() ? std::wstring{} : found->second;
    }

  private:
    std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::wstring> values_;
};

}  // namespace fakes

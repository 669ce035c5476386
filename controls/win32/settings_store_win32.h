#pragma once
// The per-user settings under HKEY_CURRENT_USER\Software\VB and VBA Program Settings, the store
// that classic Windows programs use, so that a host written for that convention works unchanged.

#include "controls/settings_store.h"

namespace controls {

class RegistrySettingsStore : public SettingsStore {
  public:
    std::wstring Read(const std::wstring& application, const std::wstring& section,
                      const std::wstring& key) const override;
};

}  // namespace controls

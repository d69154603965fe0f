// The per-user settings store over QSettings: INI format in the user's
// configuration folder, one file per application name (~/.config/Quenlow.conf),
// the section as its group. Every write is synced before it returns.
#pragma once

#include "platform/SettingsStore.h"

namespace deckweld {

class QtSettingsStore : public SettingsStore {
 public:
  std::string read(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& defaultValue) override;
  // Fails with 70 when the file cannot be written.
  void write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
};

}  // namespace deckweld

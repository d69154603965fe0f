// The per-user settings store: application -> section -> key -> text.
#pragma once

#include <string>

namespace deckweld {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or defaultValue when the key was never written. A key
  // written with empty text reads back empty.
  virtual std::string read(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& defaultValue) = 0;
  // Durable when the call returns.
  virtual void write(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
};

}  // namespace deckweld

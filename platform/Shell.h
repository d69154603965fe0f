// The desktop shell: showing a folder in the user's file browser.
#pragma once

#include <string>

namespace deckweld {

class Shell {
 public:
  virtual ~Shell() = default;
  // False when no file browser could be asked to show it.
  virtual bool openFolder(const std::string& folder) = 0;
};

}  // namespace deckweld

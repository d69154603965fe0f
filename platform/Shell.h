// The desktop shell: showing a folder in the user's file browser.
#pragma once

#include <string>

namespace deckweld {

class Shell {
 public:
  virtual ~Shell() = default;
  virtual void openFolder(const std::string& folder) = 0;
};

}  // namespace deckweld

// The desktop shell: showing a folder in the user's file browser, and opening
// a file with the desktop's default program for it.
#pragma once

#include <string>

namespace deckweld {

class Shell {
 public:
  virtual ~Shell() = default;
  // False when no file browser could be asked to show it.
  virtual bool openFolder(const std::string& folder) = 0;
  // False when no program could be asked to open it.
  virtual bool openFile(const std::string& file) = 0;
};

}  // namespace deckweld

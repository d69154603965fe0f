// The desktop shell: a folder is shown by the user's file browser and a file
// opened by the desktop's default program for it, both through the desktop's
// URL handling; no command line is built.
#pragma once

#include "platform/Shell.h"

namespace deckweld {

class QtShell : public Shell {
 public:
  bool openFolder(const std::string& folder) override;
  bool openFile(const std::string& file) override;
};

}  // namespace deckweld

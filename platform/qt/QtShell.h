// The desktop shell: a folder is shown by the user's file browser through the
// desktop's URL handling; no command line is built.
#pragma once

#include "platform/Shell.h"

namespace deckweld {

class QtShell : public Shell {
 public:
  bool openFolder(const std::string& folder) override;
};

}  // namespace deckweld

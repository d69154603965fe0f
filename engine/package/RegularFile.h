// Opening an input file for reading. Only regular files are opened: a FIFO
// blocks its reader until some writer comes (for ever, if none does), a
// device may have effects of its own when opened, and a folder holds no
// presentation. Each is refused at once, before anything waits on it.
#pragma once

#include <string>

namespace deckweld::engine {

struct OpenedFile {
  int fd = -1;          // open for reading, blocking reads; -1 when refused
  std::string problem;  // why not: "it is a FIFO (named pipe), ..." or the system's error text
};

// The caller owns (and closes) the descriptor.
OpenedFile openRegularFile(const std::string& path);

}  // namespace deckweld::engine

// How a LibreOfficeConverter runs LibreOffice: which program, how long a
// conversion may take, and whether one instance is kept for every conversion.
#pragma once

#include <chrono>
#include <string>

namespace deckweld::engine {

struct LibreOfficeOptions {
  // The program to run: a path, or a name looked up on the PATH at each call.
  std::string program = "soffice";
  // The longest one conversion (including the start of LibreOffice) may take.
  std::chrono::milliseconds timeLimit = std::chrono::seconds(120);
  // Keep one LibreOffice running and hand every conversion to it; when false,
  // every conversion starts (and ends) a LibreOffice of its own.
  bool sharedInstance = true;
  // How long the shared LibreOffice outlives shutdown(), waiting for the next
  // conversion: the join quits the engine after every file and the next file
  // follows at once. Zero ends it at shutdown().
  std::chrono::milliseconds keepAfterShutdown = std::chrono::seconds(30);
};

}  // namespace deckweld::engine

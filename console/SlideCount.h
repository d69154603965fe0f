// The slide count of a presentation file, read before a join through the
// presentation server the join itself uses, so that it counts what the join
// will find (97-2003 and OpenDocument files through LibreOffice). The server
// is quit afterwards: the join starts with none running.
#pragma once

#include <string>

namespace deckweld {

class AutomationRegistry;

// Fails, with the server's description, when the file cannot be read.
int presentationSlideCount(AutomationRegistry& automation, const std::string& path);

}  // namespace deckweld

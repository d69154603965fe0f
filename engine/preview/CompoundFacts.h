// What a PowerPoint 97-2003 file says of itself without being converted: the
// slide count its writer keeps in the document summary property set (the
// "\005DocumentSummaryInformation" stream of the compound file). Reading it
// follows the compound file's allocation tables with every index checked and
// every chain bounded; nothing else of the file is read.
#pragma once

#include <string>

namespace deckweld::engine {

// The slide count the file states; -1 when it states none (or 0) or the way
// to it is broken (the look then leaves the count out).
int compoundSlideCount(const std::string& path);

}  // namespace deckweld::engine

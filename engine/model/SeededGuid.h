// GUIDs the engine gives new entries (sections, table styles): made from a
// seed, not drawn at random.
#pragma once

#include <string>

namespace deckweld::engine {

// A GUID in braces ("{8F44A2F1-...}") made from `seed`: the same seed gives
// the same GUID, so that the same join writes the same bytes.
std::string guidFromSeed(const std::string& seed);

}  // namespace deckweld::engine

// Moving a set of entries one place up or down the list. The rule works on
// the texts and 1-based indexes alone, so it holds for any list control.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

struct MovedEntries {
  std::vector<std::string> texts;
  std::vector<int> selected;  // where the moved entries stand now, ascending
};

// Moves the entries at selected (1-based, any order, duplicates and indexes
// outside the list ignored) one place up (step -1) or down (step +1); every
// other entry keeps its order. When a selected entry already stands at the
// end the move goes to, nothing moves, so the selection keeps its shape.
MovedEntries moveEntries(const std::vector<std::string>& texts, std::vector<int> selected, int step);

}  // namespace deckweld

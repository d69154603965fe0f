#include "filelist/ListOrder.h"

#include <algorithm>
#include <utility>

namespace deckweld {

MovedEntries moveEntries(const std::vector<std::string>& texts, std::vector<int> selected, int step) {
  const int count = static_cast<int>(texts.size());
  std::erase_if(selected, [count](int index) { return index < 1 || index > count; });
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  MovedEntries result{texts, selected};
  if (selected.empty() || (step != -1 && step != 1)) return result;
  if (step < 0 ? selected.front() == 1 : selected.back() == count) return result;

  // Each selected entry changes places with its neighbour in the direction of
  // the move, the entry nearest that end first: the neighbour is then never a
  // selected entry, and a run of selected entries moves as one block.
  if (step > 0) std::reverse(selected.begin(), selected.end());
  for (int& index : selected) {
    std::swap(result.texts[index - 1], result.texts[index - 1 + step]);
    index += step;
  }
  std::sort(selected.begin(), selected.end());
  result.selected = selected;
  return result;
}

}  // namespace deckweld

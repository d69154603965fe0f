// Which slides of a list entry join, for entries that join only some of their
// slides (deckweld-join's FILE@RANGES). Keyed by the entry's position in the
// list, since one file may be listed several times with other slides each;
// an entry without a selection joins every slide.
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace deckweld {

class SlideSelections {
 public:
  // Entry `position` (1-based) joins the source slides `slides` (1-based), in
  // that order.
  void select(int position, std::vector<int> slides) { selected_[position] = std::move(slides); }
  // The slides entry `position` joins; null when it joins every slide.
  const std::vector<int>* of(int position) const {
    const auto found = selected_.find(position);
    return found == selected_.end() ? nullptr : &found->second;
  }
  bool empty() const { return selected_.empty(); }

 private:
  std::map<int, std::vector<int>> selected_;
};

}  // namespace deckweld

#include "engine/model/FreeIds.h"

namespace deckweld::engine {

std::optional<std::uint64_t> FreeIds::take(const Gather& gather) {
  if (next_ <= last_) {
    if (taken_) taken_->insert(next_);
    return next_++;
  }
  if (!taken_) {
    taken_.emplace();
    gather(*taken_);
    cursor_ = first_;
  }
  if (taken_->size() > last_ - first_) return std::nullopt;
  // The cursor only moves forward (wrapping once the range is used up), so
  // each taken id is stepped over once per pass: a free id costs O(1)
  // amortised however full the range is.
  while (cursor_ > last_ || taken_->count(cursor_) != 0) cursor_ = cursor_ >= last_ ? first_ : cursor_ + 1;
  taken_->insert(cursor_);
  return cursor_++;
}

}  // namespace deckweld::engine

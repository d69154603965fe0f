// Hands out the ids of one range (slide ids, or the master and layout ids
// that share theirs): the next above the highest one taken while there is
// room there, then any free one below it. The ids taken below are gathered
// only once the top of the range is reached, so that an ordinary join never
// reads them and a full one reads them once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

namespace deckweld::engine {

class FreeIds {
 public:
  using Gather = std::function<void(std::unordered_set<std::uint64_t>&)>;

  FreeIds(std::uint64_t first, std::uint64_t last) : first_(first), last_(last), next_(first) {}

  // Ids from here on are handed out above `highest` while there is room.
  void startAbove(std::uint64_t highest) {
    next_ = highest < first_ ? first_ : highest + 1;
    forgetTaken();
  }

  // A free id, or nothing when every id of the range is taken. `gather`
  // lists the ids taken, on the first call that needs them.
  std::optional<std::uint64_t> take(const Gather& gather);

  // What take() hands out next depends on this (restored when a change is
  // taken back, with forgetTaken()).
  std::uint64_t next() const { return next_; }
  void restoreNext(std::uint64_t next) { next_ = next; }

  // The ids taken are gathered again when next needed: some were freed, or
  // handed out by a change that was taken back.
  void forgetTaken() {
    taken_.reset();
    cursor_ = first_;
  }

 private:
  std::uint64_t first_;
  std::uint64_t last_;
  std::uint64_t next_;
  std::optional<std::unordered_set<std::uint64_t>> taken_;
  std::uint64_t cursor_ = 0;  // where the search for a free id below the top goes on
};

}  // namespace deckweld::engine

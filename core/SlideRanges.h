// The slide ranges of deckweld-join's FILE@RANGES: which slides of one file
// join, and in which order. RANGES is a comma-separated list of items, each
//   N      slide N (1 is the first)
//   N-M    slides N to M; when M is below N they join from N down to M
//   -N     the last N slides, in their order
// with no spaces. Items join in the order written and may repeat a slide.
// The text is read without the file; the numbers are checked against the
// file's slide count when they are resolved, since "-2" means nothing before.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace deckweld {

// One item of RANGES as written. fromEnd: "-N" (the last `first` slides).
struct SlideRangeItem {
  int first = 0;
  int last = 0;
  bool fromEnd = false;
  bool operator==(const SlideRangeItem&) const = default;
};

// The items of text, or nothing when it is not well formed (empty, an empty
// item, a character other than digits, '-' and ',', a number of 0 or beyond
// what a slide count can be). `error` then says what is wrong.
std::optional<std::vector<SlideRangeItem>> parseSlideRanges(const std::string& text,
                                                            std::string* error = nullptr);

// The 1-based slide numbers the items pick from a file of slideCount slides,
// in order, or nothing when an item reaches outside the file (`error` says
// which).
std::optional<std::vector<int>> resolveSlideRanges(const std::vector<SlideRangeItem>& items, int slideCount,
                                                   std::string* error = nullptr);

}  // namespace deckweld

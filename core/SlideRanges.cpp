/*
 * Reads RANGES in two passes. parseSlideRanges splits the text on commas and turns each item into
 * a SlideRangeItem without knowing the file. resolveSlideRanges later expands those items into
 * slide numbers against a slide count. Both return nothing on the first bad item and, when given
 * an error pointer, leave a message there through say.
 */
#include "core/SlideRanges.h"

#include <algorithm>
#include <cctype>

namespace deckweld {

namespace {

// A slide number is never near this: larger texts are refused rather than
// overflowing.
constexpr int kLargestSlideNumber = 1'000'000;

std::optional<int> numberOf(const std::string& digits) {
  // More than seven digits are refused before the loop, so value cannot overflow an int.
  // Seven-digit values up to 9999999 are then bounded by kLargestSlideNumber, and 0 is refused as
  // well.
  if (digits.empty() || digits.size() > 7) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kLargestSlideNumber) return std::nullopt;
  return value;
}

std::optional<SlideRangeItem> itemOf(const std::string& item) {
  if (item.empty()) return std::nullopt;
  // A leading dash marks -N. A text such as "-3-5" passes "3-5" to numberOf, which fails on the
  // dash.
  if (item.front() == '-') {
    const auto count = numberOf(item.substr(1));
    if (!count) return std::nullopt;
    return SlideRangeItem{*count, *count, true};
  }
  const auto dash = item.find('-');
  if (dash == std::string::npos) {
    const auto slide = numberOf(item);
    if (!slide) return std::nullopt;
    return SlideRangeItem{*slide, *slide, false};
  }
  // Splits at the first dash, so "3-5" gives 3 and 5. "3-" fails because a part is empty, and
  // "3-5-7" fails because a part holds a dash.
  const auto first = numberOf(item.substr(0, dash));
  const auto last = numberOf(item.substr(dash + 1));
  if (!first || !last) return std::nullopt;
  return SlideRangeItem{*first, *last, false};
}

void say(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

}  // namespace

std::optional<std::vector<SlideRangeItem>> parseSlideRanges(const std::string& text, std::string* error) {
  std::vector<SlideRangeItem> items;
  std::size_t start = 0;
  while (true) {
    // An empty text, a doubled comma or a trailing comma yields an empty item, which itemOf
    // refuses.
    const auto comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto parsed = itemOf(item);
    if (!parsed) {
      say(error, "\"" + text + "\" is not a slide range: \"" + item +
                     "\" is none of N, N-M or -N (slide numbers count from 1)");
      return std::nullopt;
    }
    items.push_back(*parsed);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::optional<std::vector<int>> resolveSlideRanges(const std::vector<SlideRangeItem>& items, int slideCount,
                                                   std::string* error) {
  std::vector<int> slides;
  const std::string has =
      " (it has " + std::to_string(slideCount) + (slideCount == 1 ? " slide)" : " slides)");
  for (const SlideRangeItem& item : items) {
    if (item.fromEnd) {
      if (item.first > slideCount) {
        say(error, "there are no last " + std::to_string(item.first) + " slides" + has);
        return std::nullopt;
      }
      // -N picks the last N slides in their order: 3 out of 10 slides gives 8, 9, 10.
      for (int slide = slideCount - item.first + 1; slide <= slideCount; ++slide) slides.push_back(slide);
      continue;
    }
    // Checking the larger end covers both directions; the smaller end is already at least 1 from
    // parsing.
    const int beyond = std::max(item.first, item.last);
    if (beyond > slideCount) {
      say(error, "there is no slide " + std::to_string(beyond) + has);
      return std::nullopt;
    }
    // Walks toward last in either direction and stops on it: 5-3 gives 5, 4, 3, and 4-4 gives 4
    // once.
    const int step = item.last >= item.first ? 1 : -1;
    for (int slide = item.first;; slide += step) {
      slides.push_back(slide);
      if (slide == item.last) break;
    }
  }
  return slides;
}

}  // namespace deckweld

/*
 * Tests the two stages of reading a slide list. parseSlideRanges checks only the text's form,
 * without the deck. resolveSlideRanges then checks each item against the slide count and expands
 * it into slide numbers in the order written, keeping repeats. Either stage refuses by returning
 * nothing and filling the error string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/SlideRanges.h"

namespace deckweld {
namespace {

// RANGES texts as written after '@', and the slides they pick from a deck of
// five; nothing where the text or a number is refused.
struct RangesCase {
  const char* name;
  std::string text;
  // No value means a refusal at either stage, parsing or resolving.
  std::optional<std::vector<int>> slides;
};

class SlideRangesOfFive : public testing::TestWithParam<RangesCase> {};

TEST_P(SlideRangesOfFive, PickTheSlidesInTheOrderWritten) {
  const RangesCase& c = GetParam();
  std::string error;
  const auto items = parseSlideRanges(c.text, &error);
  std::optional<std::vector<int>> slides;
  // Resolving runs only when parsing succeeded, so the error string holds the message of whichever
  // stage refused.
  if (items) slides = resolveSlideRanges(*items, 5, &error);
  EXPECT_EQ(slides, c.slides) << c.text;
  // A refusal always says why.
  if (!slides) {
    // The error starts empty, so a non-empty string shows the refusing stage wrote a reason.
    EXPECT_FALSE(error.empty()) << c.text;
  }
}

// Traced examples: "5-2" counts down 5, 4, 3, 2; "-2" is the last two of five, 4 and 5. "-0",
// "-6", zero, spaces, a sign and a number too long for an int are all refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, SlideRangesOfFive,
    testing::Values(
        RangesCase{"OneSlide", "3", std::vector<int>{3}},
        RangesCase{"SingleSlides", "1,5,2", std::vector<int>{1, 5, 2}},
        RangesCase{"ARange", "2-4", std::vector<int>{2, 3, 4}},
        RangesCase{"AOneSlideRange", "4-4", std::vector<int>{4}},
        RangesCase{"AReversedRange", "5-2", std::vector<int>{5, 4, 3, 2}},
        RangesCase{"TheLastTwo", "-2", std::vector<int>{4, 5}},
        RangesCase{"TheLastAll", "-5", std::vector<int>{1, 2, 3, 4, 5}},
        RangesCase{"RangesAndSlidesMixed", "1-3,5-5", std::vector<int>{1, 2, 3, 5}},
        RangesCase{"RepeatsKept", "2,2,1-2", std::vector<int>{2, 2, 1, 2}},
        RangesCase{"LeadingZerosAreNumbers", "02", std::vector<int>{2}},
        RangesCase{"BeyondTheDeck", "6", std::nullopt}, RangesCase{"ARangeEndingBeyond", "4-6", std::nullopt},
        RangesCase{"AReversedRangeStartingBeyond", "9-1", std::nullopt},
        RangesCase{"MoreLastThanThereAre", "-6", std::nullopt}, RangesCase{"Zero", "0", std::nullopt},
        RangesCase{"ARangeFromZero", "0-2", std::nullopt}, RangesCase{"TheLastNone", "-0", std::nullopt},
        RangesCase{"Empty", "", std::nullopt}, RangesCase{"AnEmptyItem", "1,,2", std::nullopt},
        RangesCase{"ATrailingComma", "1,", std::nullopt}, RangesCase{"AnOpenRange", "2-", std::nullopt},
        RangesCase{"TwoDashes", "1-2-3", std::nullopt}, RangesCase{"ADoubleMinus", "--2", std::nullopt},
        RangesCase{"Letters", "a-b", std::nullopt}, RangesCase{"ASpace", "1, 2", std::nullopt},
        RangesCase{"ASign", "+2", std::nullopt},
        RangesCase{"ANumberTooLongForAnInt", "99999999999999999999", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SlideRanges, AreReadWithoutTheFileAndCheckedAgainstItsCount) {
  // "-2" is only a count until the deck is known; "9" is well formed and
  // fits a deck of nine.
  const auto items = parseSlideRanges("-2,9");
  ASSERT_TRUE(items.has_value());
  // Against nine slides "-2" gives 8 and 9, then "9" adds 9 again, since repeats are kept.
  EXPECT_EQ(resolveSlideRanges(*items, 9), (std::vector<int>{8, 9, 9}));
  std::string error;
  // The same parsed items fail against five, and the error names both the missing slide and the
  // deck's count.
  EXPECT_FALSE(resolveSlideRanges(*items, 5, &error).has_value());
  EXPECT_NE(error.find("no slide 9"), std::string::npos) << error;
  EXPECT_NE(error.find("5 slides"), std::string::npos) << error;
}

}  // namespace
}  // namespace deckweld

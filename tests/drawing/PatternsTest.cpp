// The preset patterns: the 54 names and numbers lead to each other, and each
// pattern draws a cell of its own that looks as its name says.
#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <string>
#include <string_view>

#include "engine/drawing/Patterns.h"

namespace deckweld::drawing {
namespace {

// The percentage a "pctN" name stands for, or 0 for any other name.
int percentOf(std::string_view name) {
  if (name.substr(0, 3) != "pct") return 0;
  return std::stoi(std::string(name.substr(3)));
}

TEST(PatternTableTest, EveryNumberHasANameOfItsOwnThatLeadsBack) {
  std::set<std::string_view> names;
  for (int number = 1; number <= kPatternCount; ++number) {
    const std::string_view name = patternName(number);
    ASSERT_FALSE(name.empty()) << number;
    EXPECT_TRUE(names.insert(name).second) << name << " names two numbers";
    EXPECT_EQ(patternNumber(name), number) << name;
  }
  // The ends of the published enumeration.
  EXPECT_EQ(patternNumber("pct5"), 1);
  EXPECT_EQ(patternNumber("diagCross"), kPatternCount);
}

TEST(PatternTableTest, PercentPatternsComeFirstByRisingShare) {
  int previous = 0;
  for (int number = 1; number <= kPatternCount; ++number) {
    const int percent = percentOf(patternName(number));
    if (number <= 12) {
      EXPECT_GT(percent, previous) << patternName(number);
      previous = percent;
    } else {
      EXPECT_EQ(percent, 0) << patternName(number) << " comes after the percent patterns";
    }
  }
}

TEST(PatternTableTest, UnknownNamesAndNumbersAreRefused) {
  EXPECT_EQ(patternNumber("pct15"), 0);
  EXPECT_EQ(patternNumber("PCT5"), 0);  // names are case-sensitive in the schema
  EXPECT_EQ(patternNumber(""), 0);
  for (int number : {-2, 0, 55, 1000}) EXPECT_TRUE(patternName(number).empty()) << number;
}

int litPixels(int number) {
  int lit = 0;
  for (std::uint8_t row : patternCell(number)) lit += static_cast<int>(std::bitset<8>(row).count());
  return lit;
}

TEST(PatternCellTest, EveryPatternDrawsACellOfItsOwn) {
  std::set<std::array<std::uint8_t, 8>> cells;
  for (int number = 1; number <= kPatternCount; ++number) {
    const auto cell = patternCell(number);
    EXPECT_TRUE(cells.insert(cell).second) << patternName(number) << " draws like another pattern";
    EXPECT_GT(litPixels(number), 0) << patternName(number);
    EXPECT_LT(litPixels(number), 64) << patternName(number);
  }
}

TEST(PatternCellTest, PercentPatternsCoverTheirShareOfTheCell) {
  for (int number = 1; number <= kPatternCount; ++number) {
    const int percent = percentOf(patternName(number));
    if (percent == 0) continue;
    EXPECT_NEAR(litPixels(number), percent * 64 / 100.0, 1.0) << patternName(number);
  }
  // 50 % is the checkerboard.
  EXPECT_EQ(patternCell(7)[0], 0xAA);
  EXPECT_EQ(patternCell(7)[1], 0x55);
}

TEST(PatternCellTest, LinesRunTheWayTheirNamesSay) {
  const auto horizontal = patternCell(patternNumber("horz"));
  EXPECT_EQ(horizontal[0], 0xFF);
  for (int y = 1; y < 8; ++y) EXPECT_EQ(horizontal[static_cast<std::size_t>(y)], 0x00);
  const auto vertical = patternCell(patternNumber("vert"));
  for (std::uint8_t row : vertical) EXPECT_EQ(row, 0x80);
  // A downward diagonal runs from the top left to the bottom right.
  const auto down = patternCell(patternNumber("dnDiag"));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(down[static_cast<std::size_t>(y)], 0x80 >> y);
  const auto up = patternCell(patternNumber("upDiag"));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(up[static_cast<std::size_t>(y)], 0x01 << y);
  // Light lines are closer than plain ones, dark ones thicker than light ones.
  EXPECT_GT(litPixels(patternNumber("ltHorz")), litPixels(patternNumber("horz")));
  EXPECT_GT(litPixels(patternNumber("dkHorz")), litPixels(patternNumber("ltHorz")));
}

}  // namespace
}  // namespace deckweld::drawing

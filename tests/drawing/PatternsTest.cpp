// The preset patterns: each of the 54 names has the automation number of the
// published enumeration, and each draws a cell of its own.
#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <string>

#include "engine/drawing/Patterns.h"

namespace deckweld::drawing {
namespace {

struct NamedPattern {
  const char* name;
  int number;
};

// ST_PresetPatternVal against MsoPatternType, as the two are published.
const NamedPattern kPublished[] = {
    {"pct5", 1},      {"pct10", 2},       {"pct20", 3},       {"pct25", 4},      {"pct30", 5},
    {"pct40", 6},     {"pct50", 7},       {"pct60", 8},       {"pct70", 9},      {"pct75", 10},
    {"pct80", 11},    {"pct90", 12},      {"dkHorz", 13},     {"dkVert", 14},    {"dkDnDiag", 15},
    {"dkUpDiag", 16}, {"smCheck", 17},    {"trellis", 18},    {"ltHorz", 19},    {"ltVert", 20},
    {"ltDnDiag", 21}, {"ltUpDiag", 22},   {"smGrid", 23},     {"dotDmnd", 24},   {"wdDnDiag", 25},
    {"wdUpDiag", 26}, {"dashUpDiag", 27}, {"dashDnDiag", 28}, {"narVert", 29},   {"narHorz", 30},
    {"dashVert", 31}, {"dashHorz", 32},   {"lgConfetti", 33}, {"lgGrid", 34},    {"horzBrick", 35},
    {"lgCheck", 36},  {"smConfetti", 37}, {"zigZag", 38},     {"solidDmnd", 39}, {"diagBrick", 40},
    {"openDmnd", 41}, {"plaid", 42},      {"sphere", 43},     {"weave", 44},     {"dotGrid", 45},
    {"divot", 46},    {"shingle", 47},    {"wave", 48},       {"horz", 49},      {"vert", 50},
    {"cross", 51},    {"dnDiag", 52},     {"upDiag", 53},     {"diagCross", 54},
};

void PrintTo(const NamedPattern& p, std::ostream* os) { *os << p.name; }

class PatternNameTest : public ::testing::TestWithParam<NamedPattern> {};

TEST_P(PatternNameTest, NameAndNumberMapOneToOne) {
  const NamedPattern& p = GetParam();
  EXPECT_EQ(patternNumber(p.name), p.number);
  EXPECT_EQ(patternName(p.number), p.name);
}

INSTANTIATE_TEST_SUITE_P(All54, PatternNameTest, ::testing::ValuesIn(kPublished),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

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
  const int percents[12] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(litPixels(i + 1), percents[i] * 64 / 100.0, 1.0) << patternName(i + 1);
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

// The 54 preset patterns of DrawingML (a:pattFill prst), their numbers in the
// automation interface (msoPattern5Percent = 1 ... msoPatternDiagonalCross =
// 54), and the 8 x 8 cell each one is drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace deckweld::drawing {

constexpr int kPatternCount = 54;
constexpr int kPatternMixed = -2;

// The automation number of a preset name, or 0 for a name that is none of the 54.
int patternNumber(std::string_view presetName);
// The preset name of an automation number, or empty for a number outside 1..54.
std::string_view patternName(int number);

// The 8 x 8 cell of a pattern: one byte per row from the top, the most
// significant bit the leftmost pixel; a set bit shows the foreground colour.
// Numbers outside 1..54 give the 50 % cell.
std::array<std::uint8_t, 8> patternCell(int number);

}  // namespace deckweld::drawing

/*
 * Turns the automation pattern numbers into DrawingML preset names and back, and builds the 8 x 8
 * cell each pattern is drawn with. kPatterns serves both directions of the name lookup by a linear
 * scan. patternCell first looks for a hand-drawn cell in kDrawn, and otherwise paints the cell
 * with a rule from ruleFor. Rules either test a pixel against a stripe or grid formula, or light a
 * percentage of pixels in ordered-dither order.
 */
#include "engine/drawing/Patterns.h"

#include <functional>

namespace deckweld::drawing {

namespace {

// One row of the name table: the a:pattFill prst value and its automation number.
struct PatternName {
  std::string_view name;
  int number;
};

// Sized by kPatternCount, so more than 54 entries fails to compile. Names are unique and numbers
// run 1..54 in order, which keeps both lookups one-to-one.
constexpr PatternName kPatterns[kPatternCount] = {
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

// Cells drawn by hand: eight rows of eight, "X" for the foreground.
struct DrawnCell {
  int number;
  // 64 characters, read as rows[y * 8 + x]; any character but 'X' is background.
  const char* rows;
};

// patternCell searches this table before ruleFor, so an entry here wins over any rule for the same
// number.
constexpr DrawnCell kDrawn[] = {
    {18,
     "XX..XX.."
     "..XX..XX"
     "XX..XX.."
     "..XX..XX"
     "XX..XX.."
     "..XX..XX"
     "XX..XX.."
     "..XX..XX"},
    {33,
     "XX......"
     "XX...XX."
     ".....XX."
     "..XX...."
     "..XX...X"
     "X......X"
     "X...XX.."
     "....XX.."},
    {37,
     "X......."
     ".....X.."
     "..X....."
     ".......X"
     "....X..."
     ".X......"
     "......X."
     "...X...."},
    {38,
     "X......X"
     ".X....X."
     "..X..X.."
     "...XX..."
     "X......X"
     ".X....X."
     "..X..X.."
     "...XX..."},
    {39,
     "...XX..."
     "..XXXX.."
     ".XXXXXX."
     "XXXXXXXX"
     "XXXXXXXX"
     ".XXXXXX."
     "..XXXX.."
     "...XX..."},
    {40,
     ".......X"
     "......X."
     ".....X.."
     "....X..."
     "...XX..."
     "..X..X.."
     ".X....X."
     "X......X"},
    {42,
     "X.X.X.X."
     ".X.X.X.X"
     "X.X.X.X."
     ".X.X.X.X"
     "XXXX...."
     "XXXX...."
     "XXXX...."
     "XXXX...."},
    {43,
     "..XXXX.."
     ".X..XXX."
     "X....XXX"
     "X...XXXX"
     "XXXXXXXX"
     "XXXXXXXX"
     ".XXXXXX."
     "..XXXX.."},
    {44,
     "X...X..."
     ".X.X.X.."
     "..X...X."
     ".X.X...X"
     "X...X..."
     "...X.X.X"
     "..X...X."
     ".X.....X"},
    {46,
     "........"
     "...X...."
     "....X..."
     "...X...."
     "........"
     "X......."
     ".......X"
     "X......."},
    {47,
     "XX......"
     "..X....."
     "...X...X"
     "....XXX."
     "....X..."
     "...X...."
     "..X....."
     ".X......"},
    {48,
     "........"
     "...XX..."
     "..X..X.X"
     "XX....X."
     "........"
     "...XX..."
     "..X..X.X"
     "XX....X."},
};

// The ordered-dither matrix that spreads a percentage over the cell evenly.
int bayer(int x, int y) {
  // Interleaves the low three bits of x and y into six bits, giving each of the 64 cells its own
  // value. For example, the 2 x 2 corner reads 0, 32 (x=1), 48 (y=1) and 16 (x=y=1), so any
  // threshold lights exactly that many pixels, spread apart.
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int xb = (x >> bit) & 1;
    const int yb = (y >> bit) & 1;
    // Bit pair 2*bit: (x xor y) goes in the higher bit and y in the lower one, with the lowest
    // coordinate bits placed at the top of the value.
    value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
  }
  return value;  // 0..63
}

// The remainder taken into 0..m-1 even for negative a. x - y is negative below the diagonal, and a
// plain % would give, say, -3 for mod(-3, 4) instead of 1.
int mod(int a, int m) { return ((a % m) + m) % m; }

// Each formula takes x and y in 0..7 and answers whether that pixel shows the foreground. Numbers
// kept in kDrawn never reach this switch from patternCell.
std::function<bool(int, int)> ruleFor(int number) {
  switch (number) {
    case 13:
      return [](int, int y) { return mod(y, 4) < 2; };
    case 14:
      return [](int x, int) { return mod(x, 4) < 2; };
    case 15:
      return [](int x, int y) { return mod(x - y, 4) < 2; };
    case 16:
      return [](int x, int y) { return mod(x + y, 4) >= 2; };
    case 17:
      return [](int x, int y) { return ((x / 2 + y / 2) & 1) == 0; };
    case 19:
      return [](int, int y) { return mod(y, 4) == 0; };
    case 20:
      return [](int x, int) { return mod(x, 4) == 0; };
    case 21:
      return [](int x, int y) { return mod(x - y, 4) == 0; };
    case 22:
      return [](int x, int y) { return mod(x + y, 4) == 3; };
    case 23:
      return [](int x, int y) { return mod(x, 4) == 0 || mod(y, 4) == 0; };
    case 24:
      return [](int x, int y) { return (mod(x - y, 8) == 0 || mod(x + y, 8) == 0) && x % 2 == 0; };
    case 25:
      return [](int x, int y) { return mod(x - y, 8) < 3; };
    case 26:
      return [](int x, int y) { return mod(x + y, 8) >= 5; };
    case 27:
      return [](int x, int y) { return mod(x + y, 4) == 3 && y < 4; };
    case 28:
      return [](int x, int y) { return mod(x - y, 4) == 0 && y < 4; };
    case 29:
      return [](int x, int) { return x % 2 == 0; };
    case 30:
      return [](int, int y) { return y % 2 == 0; };
    case 31:
      return [](int x, int y) { return (x == 0 && y < 4) || (x == 4 && y >= 4); };
    case 32:
      return [](int x, int y) { return (y == 0 && x < 4) || (y == 4 && x >= 4); };
    case 34:
      return [](int x, int y) { return x == 0 || y == 0; };
    case 35:
      return [](int x, int y) { return y == 0 || y == 4 || (x == 0 && y < 4) || (x == 4 && y > 4); };
    case 36:
      return [](int x, int y) { return ((x / 4 + y / 4) & 1) == 0; };
    case 41:
      return [](int x, int y) { return mod(x - y, 8) == 0 || mod(x + y, 8) == 7; };
    case 45:
      return [](int x, int y) { return (y == 0 && x % 2 == 0) || (x == 0 && y % 2 == 0); };
    case 49:
      return [](int, int y) { return y == 0; };
    case 50:
      return [](int x, int) { return x == 0; };
    case 51:
      return [](int x, int y) { return x == 4 || y == 4; };
    case 52:
      return [](int x, int y) { return mod(x - y, 8) == 0; };
    case 53:
      return [](int x, int y) { return mod(x + y, 8) == 7; };
    case 54:
      return [](int x, int y) { return mod(x - y, 4) == 0 || mod(x + y, 4) == 3; };
    default:
      break;
  }
  // pct5 .. pct90: that share of the 64 pixels, evenly spread.
  static constexpr int kPercent[12] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
  // Numbers 1..12 pick their percentage. Every other number falls back to index 6, 50 %.
  const int index = number >= 1 && number <= 12 ? number - 1 : 6;
  // The share of 64 pixels, rounded to nearest. For example, pct25 gives (1600 + 50) / 100 = 16
  // lit pixels, and pct5 gives (320 + 50) / 100 = 3.
  const int lit = (kPercent[index] * 64 + 50) / 100;
  return [lit](int x, int y) { return bayer(x, y) < lit; };
}

}  // namespace

// Exact, case-sensitive match against the preset names.
int patternNumber(std::string_view presetName) {
  for (const auto& entry : kPatterns) {
    if (entry.name == presetName) return entry.number;
  }
  return 0;
}

// The returned view refers to the static table, so it stays valid.
std::string_view patternName(int number) {
  for (const auto& entry : kPatterns) {
    if (entry.number == number) return entry.name;
  }
  return {};
}

// Every bit starts clear, so pixels no rule or drawing marks show the background.
std::array<std::uint8_t, 8> patternCell(int number) {
  std::array<std::uint8_t, 8> cell{};
  for (const auto& drawn : kDrawn) {
    if (drawn.number != number) continue;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Bit 0x80 >> x makes column 0 the most significant bit. For example, "XX..XX.." becomes
        // 0xCC.
        if (drawn.rows[y * 8 + x] == 'X')
          cell[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
      }
    }
    return cell;
  }
  // Reached for every number without a drawn cell, including numbers outside 1..54, which get the
  // 50 % dither.
  const auto rule = ruleFor(number);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (rule(x, y)) cell[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  return cell;
}

}  // namespace deckweld::drawing

#include "core/MeasureText.h"

#include <cmath>
#include <cstdio>

namespace deckweld {

namespace {

constexpr double kEmuPerCentimetre = 360000;

// The shapes slides are commonly made in; a size within half a percent of one
// is named by it (PowerPoint's own sizes are rounded to whole EMU).
struct Ratio {
  int width;
  int height;
};
constexpr Ratio kCommonRatios[] = {{4, 3}, {16, 9}, {16, 10}, {3, 2}, {5, 4}, {1, 1},
                                   {3, 4}, {9, 16}, {10, 16}, {2, 3}, {4, 5}};

std::string ratioText(std::int64_t widthEmu, std::int64_t heightEmu) {
  if (widthEmu <= 0 || heightEmu <= 0) return "";
  const double shape = static_cast<double>(widthEmu) / static_cast<double>(heightEmu);
  for (const Ratio& ratio : kCommonRatios) {
    const double common = static_cast<double>(ratio.width) / ratio.height;
    if (std::fabs(shape / common - 1) < 0.005)
      return " (" + std::to_string(ratio.width) + ":" + std::to_string(ratio.height) + ")";
  }
  return "";
}

}  // namespace

std::string decimalText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  return result;
}

std::string pageSizeText(std::int64_t widthEmu, std::int64_t heightEmu) {
  return decimalText(static_cast<double>(widthEmu) / kEmuPerCentimetre, 2) + " x " +
         decimalText(static_cast<double>(heightEmu) / kEmuPerCentimetre, 2) + " cm" +
         ratioText(widthEmu, heightEmu);
}

}  // namespace deckweld

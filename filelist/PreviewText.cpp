#include "filelist/PreviewText.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace deckweld {

namespace {

constexpr double kEmuPerCentimetre = 360000;

// A number with at most `decimals` places, trailing zeros dropped: 25.4, 19.05, 20.
std::string decimal(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  return result;
}

// The shapes slides are commonly made in; a size within half a percent of one
// is named by it (PowerPoint's own sizes are rounded to whole EMU).
struct Ratio {
  int width;
  int height;
};
constexpr Ratio kCommonRatios[] = {{4, 3}, {16, 9}, {16, 10}, {3, 2}, {5, 4}, {1, 1},
                                   {3, 4}, {9, 16}, {10, 16}, {2, 3}, {4, 5}};

std::string ratioText(std::int64_t widthEmu, std::int64_t heightEmu) {
  const double shape = static_cast<double>(widthEmu) / static_cast<double>(heightEmu);
  for (const Ratio& ratio : kCommonRatios) {
    const double common = static_cast<double>(ratio.width) / ratio.height;
    if (std::fabs(shape / common - 1) < 0.005)
      return " (" + std::to_string(ratio.width) + ":" + std::to_string(ratio.height) + ")";
  }
  return "";
}

}  // namespace

std::string pageSizeText(std::int64_t widthEmu, std::int64_t heightEmu) {
  return decimal(static_cast<double>(widthEmu) / kEmuPerCentimetre, 2) + " x " +
         decimal(static_cast<double>(heightEmu) / kEmuPerCentimetre, 2) + " cm" +
         ratioText(widthEmu, heightEmu);
}

std::string fileSizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Compared as shown, so that 1023.99 KB reads as 1 MB rather than 1024 KB.
  while (std::round(value) >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  // One decimal where it says something (1.2 MB), none past ten (820 KB).
  return decimal(value, value < 10 ? 1 : 0) + " " + kUnits[unit];
}

std::vector<std::string> previewLines(const PresentationFacts& facts) {
  using Kind = PresentationFacts::Kind;
  std::vector<std::string> lines;
  switch (facts.kind) {
    case Kind::Unreadable:
      lines.push_back("Cannot be read" +
                      (facts.errorDescription.empty() ? std::string() : ": " + facts.errorDescription));
      return lines;
    case Kind::OpenDocument:
      lines.emplace_back("OpenDocument presentation");
      break;
    case Kind::Legacy97:
      lines.emplace_back("PowerPoint 97-2003 presentation");
      break;
    case Kind::PasswordProtected:
      lines.emplace_back("Password protected: cannot be joined");
      break;
    case Kind::OpenXml:
      break;
  }
  if (facts.slides >= 0) lines.push_back("Slides: " + std::to_string(facts.slides));
  if (facts.widthEmu > 0 && facts.heightEmu > 0)
    lines.push_back("Page: " + pageSizeText(facts.widthEmu, facts.heightEmu));
  lines.push_back("File size: " + fileSizeText(facts.fileSize));
  return lines;
}

}  // namespace deckweld

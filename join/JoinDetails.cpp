#include "join/JoinDetails.h"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/PathHelpers.h"

namespace deckweld {

namespace {

constexpr double kEmuPerInch = 914400.0;

// A number as people write it: up to two decimals, no trailing zeros.
std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

}  // namespace

std::string slideSizeText(const automation::SlideSize& size) {
  std::string text = shortNumber(static_cast<double>(size.width) / kEmuPerInch) + " x " +
                     shortNumber(static_cast<double>(size.height) / kEmuPerInch) + " in";
  const long long divisor = std::gcd(size.width, size.height);
  if (divisor > 0) {
    const long long across = size.width / divisor;
    const long long down = size.height / divisor;
    // Only the ratios people name (4:3, 16:9, 16:10, ...), not 7:5 of EMU.
    if (across <= 32 && down <= 32) text += " (" + std::to_string(across) + ":" + std::to_string(down) + ")";
  }
  return text;
}

bool joinHasDetails(const std::vector<EntryAccount>& entries) {
  for (const auto& entry : entries) {
    if (!entry.result.whole() || entry.result.fitted() || !entry.result.notCarriedOver.empty()) return true;
  }
  return false;
}

std::string joinDetailsText(const std::vector<EntryAccount>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    const EntryResult& result = entry.result;
    if (!text.empty()) text += "\n\n";
    text += GetFileName(entry.source) + ": ";
    if (result.whole()) {
      text +=
          std::to_string(result.slidesSaved) + (result.slidesSaved == 1 ? " slide" : " slides") + " joined";
    } else {
      text += "not wholly joined: " + reasonNotWhole(entry);
      // Each slide the engine left out was reported on its own.
      for (std::size_t r = 1; r < entry.reports.size(); ++r) text += "\n  also: " + entry.reports[r];
    }
    if (result.fitted()) {
      text += "\n  fitted from " + slideSizeText(result.sourceSize) + " to " +
              slideSizeText(result.outputSize) + ", scaled by " + shortNumber(result.scale());
    }
    if (result.converted) text += "\n  read through LibreOffice";
    for (const auto& lost : result.notCarriedOver) text += "\n  not carried over: " + lost;
  }
  return text;
}

}  // namespace deckweld

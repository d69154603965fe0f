/*
 * Parses and writes the text of DrawingML attribute values: percentages as fractions, integers,
 * and six-digit hex colours. Each number is read with std::from_chars, and any character left over
 * after the number makes the whole value unreadable. The attribute helpers find the attribute by
 * local name and return the caller's fallback when it is absent or cannot be read.
 */
#include "engine/drawing/DrawingValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/package/Xml.h"

namespace deckweld::drawing {

using engine::attributeNamed;

std::optional<double> parsePercentage(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Blanks and tabs are trimmed from both ends first, so " 50% " reads as 0.5. A text that is
  // empty or only blanks has no value.
  if (text.empty()) return std::nullopt;
  const bool percentSign = text.back() == '%';
  if (percentSign) text.remove_suffix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use every remaining character, so "50x" is refused. Infinite and NaN results
  // are refused as well.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  // With a sign the number is a percent, so "50%" gives 0.5. Without a sign it is thousandths of a
  // percent, so "50000" gives 50000 / 100000 = 0.5.
  return percentSign ? value / 100.0 : value / 100000.0;
}

double percentageAttribute(const pugi::xml_node& node, std::string_view local, double fallback) {
  const pugi::xml_attribute attr = attributeNamed(node, local);
  if (!attr) return fallback;
  return parsePercentage(attr.value()).value_or(fallback);
}

long long integerAttribute(const pugi::xml_node& node, std::string_view local, long long fallback) {
  const pugi::xml_attribute attr = attributeNamed(node, local);
  if (!attr) return fallback;
  std::string_view text = attr.value();
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Decimals, trailing text or an out-of-range number make the fallback win, rather than the
  // digits read so far.
  if (ec != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

std::optional<unsigned> parseHexColor(std::string_view text) {
  // Length is checked first, so five or seven characters are refused before any parsing.
  if (text.size() != 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Rounds to the nearest thousandth of a percent: 0.25 gives "25000" and 1.0 gives "100000".
std::string percentageText(double fraction) { return std::to_string(std::llround(fraction * 100000.0)); }

}  // namespace deckweld::drawing

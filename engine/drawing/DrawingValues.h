// The values DrawingML attributes hold: percentages, angles and lengths, hex
// colours. Attributes are found by local name (engine/package/Xml.h).
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace deckweld::drawing {

// ST_Percentage and its kin: "50000" (thousandths of a percent) or "50%" /
// "50.000%"; the result is the fraction (0.5). Empty when the text is neither.
std::optional<double> parsePercentage(std::string_view text);

// A percentage attribute as a fraction, or `fallback` when absent or unreadable.
double percentageAttribute(const pugi::xml_node& node, std::string_view local, double fallback);

// An integer attribute (angles in 60000ths of a degree, EMU lengths), or `fallback`.
long long integerAttribute(const pugi::xml_node& node, std::string_view local, long long fallback);

// "FF8000" -> 0xFF8000; empty for anything that is not six hex digits.
std::optional<unsigned> parseHexColor(std::string_view text);

// A percentage written the way office applications write it (thousandths).
std::string percentageText(double fraction);

}  // namespace deckweld::drawing

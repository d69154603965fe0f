// Small helpers for DrawingML elements read without regard to their namespace
// prefix (transitional and strict packages use the same local names), and for
// the percentage, angle and hex forms their attributes take.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace deckweld::drawing {

// The name of an element without its prefix ("a:solidFill" -> "solidFill").
std::string_view localName(const pugi::xml_node& node);

// The root element when `node` is a document, otherwise `node` itself.
pugi::xml_node rootElement(const pugi::xml_node& node);

// The first child element with the given local name, or an empty handle.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local);

// The value of an attribute matched by its local name ("r:embed" by "embed").
pugi::xml_attribute attributeNamed(const pugi::xml_node& node, std::string_view local);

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

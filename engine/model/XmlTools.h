// Small functions over pugixml for the presentation model and slide transfer.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace deckweld::engine {

class Part;

// The child elements of `parent` with the local name (any prefix).
std::vector<pugi::xml_node> childElements(const pugi::xml_node& parent, std::string_view local);

// The value of the attribute `<r>:<local>` where <r> is bound to the
// relationships namespace ("" when there is none).
std::string relationshipAttribute(const pugi::xml_node& element, std::string_view local);

// The prefix bound to the relationships namespace on the root element of the
// element's document; declared as "r" there when missing.
std::string relationshipPrefix(pugi::xml_node element);

std::string qualified(const std::string& prefix, std::string_view local);

// Size and CRC-32 of a part's content in one number: from the zip directory
// for a stored part, without inflating it.
std::uint64_t quickContentKey(Part& part);
// Whether two parts hold the same bytes (compared piece by piece, never held
// whole in memory for stored parts).
bool sameContent(Part& first, Part& second);

// Removes every element of a part's XML that names one of the relationship
// ids (an a:hlinkClick, a picture's blip), so that no reference is left
// dangling once those relationships are gone.
void removeRelationshipReferences(Part& part, const std::vector<std::string>& ids);

// A GUID in braces ("{8F44A2F1-...}") made from `seed`: the same seed gives
// the same GUID, so that the same join writes the same bytes.
std::string guidFromSeed(const std::string& seed);

}  // namespace deckweld::engine

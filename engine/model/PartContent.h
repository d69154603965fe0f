// What a part holds, compared without parsing it, and references taken out
// of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace deckweld::engine {

class Part;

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

}  // namespace deckweld::engine

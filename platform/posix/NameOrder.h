// The order a folder's names are listed in: compared without regard to case
// (each character upper-cased by its Unicode simple mapping, then code unit by
// code unit), the exact names deciding between names equal that way. This is
// the order people number their files for ("01 intro", "02 Body", ...).
#pragma once

#include <string>
#include <vector>

namespace deckweld {

// True when name a comes before name b (UTF-8 names; bytes that are not
// UTF-8 compare as the replacement character).
bool comesBeforeInListing(const std::string& a, const std::string& b);

// Puts names in listing order.
void sortForListing(std::vector<std::string>& names);

}  // namespace deckweld

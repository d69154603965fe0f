// What an input holds that a plain Open XML output cannot carry over, for the
// join's report: its macro project, and the fonts it shows but does not embed
// when it embeds fonts at all (its author relied on embedding, and those faces
// are then drawn in whatever the machine showing joined.ppt has).
#pragma once

#include <string>
#include <vector>

namespace deckweld::engine {

class PresentationDocument;

// One short description each, in a fixed order: macros first, then the fonts
// by name.
std::vector<std::string> notCarriedOverBy(PresentationDocument& document);

}  // namespace deckweld::engine

// The presentation's text defaults (p:defaultTextStyle) travel with pasted
// slides and the designs copied for them: text that takes its formatting
// from them (text boxes and other shapes that are no placeholders, on slides,
// layouts and masters) would otherwise take the target's.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace deckweld::engine {

class Part;
class PresentationDocument;

// The source's text defaults when they differ from the target's; a null
// node when they are the same or the source has none.
pugi::xml_node textDefaultsToKeep(PresentationDocument& target, PresentationDocument& source);

// A short text that tells text defaults apart (for the keys of values that
// depend on them); empty for a null node.
std::string textDefaultsKey(const pugi::xml_node& defaults);

// Writes `defaults` into the list styles of the text bodies under `root` (a
// slide, layout or master element) that rely on them, below what those list
// styles state themselves: shapes that are no placeholders. Placeholders keep
// inheriting from their layout and master, table cells from the master's
// other-text style. Returns whether anything was written.
bool writeTextDefaults(const pugi::xml_node& defaults, pugi::xml_node root);

// When the source's text defaults differ from the target's, writes them into
// `slide` (a pasted copy of a slide of `source`).
void keepTextDefaults(PresentationDocument& target, PresentationDocument& source, Part& slide);

}  // namespace deckweld::engine

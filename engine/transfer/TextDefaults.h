// The presentation's text defaults (p:defaultTextStyle) travel with pasted
// slides: text that takes its formatting from them (text boxes and other
// shapes that are no placeholders) would otherwise take the target's.
#pragma once

namespace deckweld::engine {

class Part;
class PresentationDocument;

// When the source's text defaults differ from the target's, writes them into
// the list styles of the text bodies of `slide` (a pasted copy of a slide of
// `source`) that rely on them, below what those list styles state
// themselves. Placeholders keep inheriting from their layout and master.
void keepTextDefaults(PresentationDocument& target, PresentationDocument& source, Part& slide);

}  // namespace deckweld::engine

// Font parts for decks that embed fonts: a small TrueType font that draws
// exactly the given characters (each a glyph with an outline of its own, the
// rest of Unicode unmapped), wrapped as Embedded OpenType the way PowerPoint
// stores its subsets. Its outlines are placeholders: what it is for is its
// character map.
#pragma once

#include <string>

namespace deckweld::deckbuilder {

std::string embeddedFontDrawing(const std::u32string& characters);

}  // namespace deckweld::deckbuilder

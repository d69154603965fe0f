// Parts that a slide, layout or master refers to and that measure in EMU or
// points as the slide does: charts (and the shapes drawn over them) and the
// stored drawing of a diagram, the part applications draw a diagram from. A
// copy of one that comes with a slide fitted to another page is fitted with
// it; the parts are copied per slide, so no unscaled user shares the copy.
#pragma once

#include <pugixml.hpp>
#include <string_view>

namespace deckweld::engine {

class SlideScale;

// Whether a part of this content type is fitted with the slide that refers to it.
bool isFittedWithItsSlide(std::string_view contentType);

// Fits the XML of such a part (`root`, its document element) in place:
// every size in it scaled by the slide's factor. Positions inside a diagram
// are relative to its frame and only scale; a chart's text gets its base
// size written out (10 pt unless stated) so that what inherits it scales too.
void fitWithItsSlide(std::string_view contentType, pugi::xml_node root, const SlideScale& scale);

}  // namespace deckweld::engine

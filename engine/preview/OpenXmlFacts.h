// The facts of an Open XML presentation package (.pptx and its family): its
// slide count and slide size from the main part, the first slide's picture
// from the package's thumbnail relationship.
#pragma once

#include "engine/preview/BoundedZip.h"
#include "platform/PresentationPreview.h"

namespace deckweld::engine {

// Fills slides, the slide size and the thumbnail of `facts`; fails with a
// deckweld::Failure when the package has no readable presentation part.
void readOpenXmlFacts(const BoundedZip& zip, PresentationFacts& facts);

}  // namespace deckweld::engine

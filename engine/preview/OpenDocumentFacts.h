// The facts of an OpenDocument presentation (.odp), read from its zip without
// LibreOffice: the slide count from content.xml, the page size of the first
// master page from styles.xml, the picture of the first slide the writing
// program stored as Thumbnails/thumbnail.png.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/preview/BoundedZip.h"
#include "platform/PresentationPreview.h"

namespace deckweld::engine {

// Fills what the package holds of slides, page size and thumbnail; what is
// missing or unreadable stays unknown. Fails with a deckweld::Failure when the
// document's content cannot be read.
void readOpenDocumentFacts(const BoundedZip& zip, PresentationFacts& facts);

// An OpenDocument length ("28cm", "10.5in", "720pt") in EMU; 0 when it is not
// a positive length in a unit of measure.
std::int64_t openDocumentLengthToEmu(std::string_view length);

}  // namespace deckweld::engine

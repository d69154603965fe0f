// Slide zooms (pslz:sldZmObj, PowerPoint 2019) name the slide they show and
// go to by its slide id, not by a relationship, so a pasted zoom would show
// whatever slide has that id in the target, often none or itself. A pasted
// zoom is pointed at the copy of its slide from the same paste of its deck;
// as slides are pasted one at a time, that is done when the target is saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace deckweld::engine {

class Part;
class PresentationDocument;

struct PendingZoom {
  std::string holder;        // the pasted part that holds the zoom
  std::uint64_t source = 0;  // serial() of its source presentation
  std::string sourceId;      // the slide id the zoom names there
  std::string wanted;        // partKey of that source slide
};

// The zooms of `pasted` (the copy of `original`, a slide of `source`), to be
// pointed at their slides' copies; nothing when it has none (read as bytes).
std::vector<PendingZoom> slideZoomsOf(PresentationDocument& source, Part& original, Part& pasted);

// Points each zoom at the copy in `target` of its slide (its id there), as the
// ledger found the copies; a zoom whose slide did not come along keeps its id.
void repointSlideZooms(PresentationDocument& target, const std::vector<PendingZoom>& zooms,
                       const std::function<const std::string*(std::uint64_t, const std::string&)>& copyOf);

}  // namespace deckweld::engine

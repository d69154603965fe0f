#include "engine/transfer/SlideZooms.h"

#include <map>
#include <unordered_map>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Package.h"
#include "engine/package/Part.h"
#include "engine/package/PartName.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

namespace {

template <class Visit>
void forEachZoom(Part& part, Visit visit) {
  forEachElement(part.xml().document_element(), [&](pugi::xml_node node) {
    if (localName(node) == "sldZmObj" && node.attribute("sldId")) visit(node);
  });
}

}  // namespace

std::vector<PendingZoom> slideZoomsOf(PresentationDocument& source, Part& original, Part& pasted) {
  if (original.bytes().find("sldZmObj") == std::string::npos) return {};
  std::unordered_map<std::string, std::string> slideById;
  for (const PresentationDocument::SlideEntry& entry : source.slides())
    slideById.emplace(std::to_string(entry.id), partKey(entry.part));
  std::vector<PendingZoom> zooms;
  forEachZoom(pasted, [&](pugi::xml_node zoom) {
    const std::string id = zoom.attribute("sldId").value();
    if (auto found = slideById.find(id); found != slideById.end())
      zooms.push_back({pasted.name(), source.serial(), id, found->second});
  });
  return zooms;
}

void repointSlideZooms(PresentationDocument& target, const std::vector<PendingZoom>& zooms,
                       const std::function<const std::string*(std::uint64_t, const std::string&)>& copyOf) {
  // All zooms of a part at once: an id given here may be one another zoom
  // of the part still names in its source.
  std::map<std::string, std::unordered_map<std::string, std::string>> byHolder;
  for (const PendingZoom& zoom : zooms) {
    const std::string* copy = copyOf(zoom.source, zoom.wanted);
    const long id = copy ? target.slideIdOf(*copy) : 0;
    if (id != 0) byHolder[zoom.holder][zoom.sourceId] = std::to_string(id);
  }
  for (const auto& entry : byHolder) {
    // Named, not bound: a lambda may not capture a structured binding in
    // every compiler the fuzzing build uses.
    const std::unordered_map<std::string, std::string>& ids = entry.second;
    Part* holder = target.package().find(entry.first);
    if (!holder) continue;
    forEachZoom(*holder, [&](pugi::xml_node zoom) {
      if (auto found = ids.find(zoom.attribute("sldId").value()); found != ids.end())
        zoom.attribute("sldId").set_value(found->second.c_str());
    });
    holder->markChanged();
  }
}

}  // namespace deckweld::engine

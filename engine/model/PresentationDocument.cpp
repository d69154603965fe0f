/*
 * Wraps an opened package as a presentation. load() checks the master, layout and slide lists and
 * renumbers invalid ids. It keeps slides_ and slideIndex_ in slide-list order, and starts the two
 * FreeIds ranges above the highest ids in use. Edits such as appendSlide, addMaster, section
 * placement, embedded fonts and the notes master record undo steps through onRollBack while a
 * Change is open. The outermost Change snapshots the package mark, slide count, next ids and
 * counters, and rolls everything back unless it is kept. removeSlides drops the listed slides and
 * every part no longer reachable from the package root. prepareSave runs the ledger, optionally
 * strips macros, and updates the slide and notes counts in the document properties.
 */
#include "engine/model/PresentationDocument.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "engine/model/PartContent.h"
#include "engine/model/SeededGuid.h"
#include "engine/package/DerivedMemo.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {

// The memory of masters whose layouts and theme were checked; the value is
// the highest layout id the master gives.
constexpr std::string_view kCheckedMasterMemo = "checked master";

// The uri of the p:ext under extLst that holds the p14:sectionLst; sectionListOf compares it
// literally.
constexpr const char* kSectionsUri = "{521415D9-36F7-43E2-AB2F-B90AF26B5E84}";

// The children of p:presentation in schema order.
constexpr const char* kPresentationOrder[] = {
    "sldMasterIdLst", "notesMasterIdLst", "handoutMasterIdLst", "sldIdLst",       "sldSz",
    "notesSz",        "smartTags",        "embeddedFontLst",    "custShowLst",    "photoAlbum",
    "custDataLst",    "kinsoku",          "defaultTextStyle",   "modifyVerifier", "extLst"};

// Returns -1 for a name outside the list. ensureList inserts before the first child with a greater
// order, so unknown children are never treated as coming later.
int orderOf(std::string_view local) {
  int position = 0;
  for (const char* name : kPresentationOrder) {
    if (local == name) return position;
    ++position;
  }
  return -1;
}

// The ranges the schema gives slide ids, and master and layout ids (which
// share one range and must differ from each other).
constexpr std::uint64_t kFirstSlideId = 256;
constexpr std::uint64_t kLastSlideId = 2147483647;
constexpr std::uint64_t kFirstMasterId = 2147483648u;
constexpr std::uint64_t kLastMasterId = 4294967295u;

// An id as written: decimal digits only, nothing when it is not a number or
// is too large for any id.
std::optional<std::uint64_t> parseId(const char* text) {
  // An empty string is not an id.
  if (!*text) return std::nullopt;
  std::uint64_t value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    // The value is bounded before it is multiplied, so it cannot overflow 64 bits. A number such
    // as 4294967296 still parses, and is then rejected by the range check in numberIds.
    if (value > (kLastMasterId * 10)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  return value;
}

// Numbers the id attributes of `entries` so that each lies in [first, last]
// and none is taken twice: an id that is out of range, unreadable or met
// before gets the next free one above the highest valid id (or, when there is
// no room above it, the lowest free one). Returns the entries renumbered,
// each with its new id, and the highest id in use.
struct Renumbered {
  std::vector<std::pair<pugi::xml_node, std::uint64_t>> changed;  // entry, new id
  // Stays 0 when no entry keeps its id.
  std::uint64_t highest = 0;
};
// Two passes. Valid first occurrences keep their ids; the rest are renumbered afterwards, above
// the highest kept id. `taken` may carry ids from earlier calls, so master and layout ids checked
// one after the other stay distinct. Example in the slide range: ids 300, 300 and "x" → the first
// 300 stays, the second becomes 301, "x" becomes 302, and highest is 302.
Renumbered numberIds(const std::vector<pugi::xml_node>& entries, std::unordered_set<std::uint64_t>& taken,
                     std::uint64_t first, std::uint64_t last) {
  Renumbered result;
  std::vector<pugi::xml_node> refused;
  for (pugi::xml_node entry : entries) {
    const std::optional<std::uint64_t> id = parseId(entry.attribute("id").value());
    if (id && *id >= first && *id <= last && taken.insert(*id).second) {
      result.highest = std::max(result.highest, *id);
    } else {
      refused.push_back(entry);
    }
  }
  // With no valid id, numbering starts at `first`.
  std::uint64_t next = std::max(result.highest + 1, first);
  for (pugi::xml_node entry : refused) {
    // Wraps to the bottom when the highest valid id is `last`.
    if (next > last) next = first;
    while (taken.count(next) != 0) {
      if (++next > last) next = first;  // the lists are far shorter than the range
    }
    taken.insert(next);
    entry.attribute("id").set_value(std::to_string(next).c_str());
    result.changed.emplace_back(entry, next);
    result.highest = std::max(result.highest, next);
  }
  return result;
}

// Returns a null node when there is no extLst, no matching ext or no sectionLst; lookups on that
// null node yield null in turn.
pugi::xml_node sectionListOf(const pugi::xml_node& presentation) {
  for (pugi::xml_node ext :
       childrenNamed(childInNamespace(presentation, ns::kPresentation, "extLst"), "ext")) {
    if (std::string_view(ext.attribute("uri").value()) == kSectionsUri)
      return childInNamespace(ext, ns::kP14, "sectionLst");
  }
  return {};
}

// The last section of the list, found from its end: the list grows by one
// section per deck of a join, and every pasted slide asks for its last.
pugi::xml_node lastSection(const pugi::xml_node& list) {
  for (pugi::xml_node child = list.last_child(); child; child = child.previous_sibling()) {
    if (child.type() == pugi::node_element && localName(child) == "section") return child;
  }
  return {};
}

// Adds the slide to the section; returns the element that removing takes the
// addition back (the new slide list, or the new entry).
pugi::xml_node addToSection(pugi::xml_node section, long slideId) {
  // New elements reuse the section's own namespace prefix.
  const std::string p14 = std::string(prefixOf(section.name()));
  pugi::xml_node ids = childInNamespace(section, ns::kP14, "sldIdLst");
  pugi::xml_node added;
  if (!ids) {
    // sldIdLst comes before the section's extLst.
    pugi::xml_node extLst = childInNamespace(section, ns::kP14, "extLst");
    ids = extLst ? section.insert_child_before(qualified(p14, "sldIdLst").c_str(), extLst)
                 : section.append_child(qualified(p14, "sldIdLst").c_str());
    added = ids;
  }
  pugi::xml_node entry = ids.append_child(qualified(p14, "sldId").c_str());
  entry.append_attribute("id") = std::to_string(slideId).c_str();
  // When the sldIdLst was created here, it is returned, so removing it also removes the entry
  // inside it.
  return added ? added : entry;
}

// Adds a section with an id none of `taken` (the ids of the list's sections)
// has, and notes the id there.
pugi::xml_node addSection(pugi::xml_node list, const std::string& name, const std::string& seed,
                          std::unordered_set<std::string>& taken) {
  // On a clash, seed + "/1", seed + "/2" and so on are tried until the id is unused in `taken`.
  std::string id = guidFromSeed(seed);
  for (int attempt = 1; taken.count(id) != 0; ++attempt)
    id = guidFromSeed(seed + "/" + std::to_string(attempt));
  taken.insert(id);
  pugi::xml_node section =
      list.append_child(qualified(std::string(prefixOf(list.name())), "section").c_str());
  section.append_attribute("name") = name.c_str();
  section.append_attribute("id") = id.c_str();
  // The slide list is required, also in a section that stays empty.
  section.append_child(qualified(std::string(prefixOf(list.name())), "sldIdLst").c_str());
  return section;
}

}  // namespace

std::shared_ptr<PresentationDocument> PresentationDocument::open(const std::string& path) {
  return std::make_shared<PresentationDocument>(Package::open(path));
}

// serial_ is unique per document opened in this process, across threads. Origins from sectionOf
// carry it as their source, so placeInSection continues a section only for pastes from the same
// document.
PresentationDocument::PresentationDocument(std::shared_ptr<Package> package)
    : package_(std::move(package)),
      slideIds_(kFirstSlideId, kLastSlideId),
      masterIds_(kFirstMasterId, kLastMasterId) {
  openedFrom_ = package_->fileName();
  static std::atomic<std::uint64_t> serials{0};
  serial_ = ++serials;
  load();
}

pugi::xml_node PresentationDocument::presentationElement() const {
  return presentation_->xml().document_element();
}

// Masters and layouts are checked and numbered first, then slides and their sections, then the
// slide size.
void PresentationDocument::load() {
  presentation_ = &package_->mainPart();
  const pugi::xml_node root = presentationElement();
  if (localName(root) != "presentation" || namespaceOf(root) != ns::kPresentation) {
    package_->fail("the main part is not a presentation");
  }
  prefix_ = std::string(prefixOf(root.name()));
  Relationships& rels = presentation_->relationships();

  // Master and layout ids: an id out of its range, or one taken twice, is
  // renumbered here, so that neither a save nor the ids handed out later can
  // write an invalid one.
  std::unordered_set<std::uint64_t> masterIds;
  std::uint64_t highest = 0;
  std::vector<pugi::xml_node> masterEntries =
      childrenNamed(childInNamespace(root, ns::kPresentation, "sldMasterIdLst"), "sldMasterId");
  std::vector<Part*> unchecked;
  for (pugi::xml_node entry : masterEntries) {
    const Relationship* rel = rels.find(relationshipAttribute(entry, "id"));
    Part* master = rel && !rel->external ? package_->find(rel->targetPart) : nullptr;
    if (!master || master->contentType() != contenttype::kSlideMaster) {
      package_->fail("the master list names a slide master that is missing");
    }
    // A master checked before in this process, as the package holds it now
    // (the join's output, opened again for every input), is not read again.
    if (const std::optional<std::uint64_t> known = memo::find(kCheckedMasterMemo, *master)) {
      highest = std::max(highest, *known);
      continue;
    }
    validateMaster(*master);
    unchecked.push_back(master);
  }
  // Master entries are numbered before any layouts, so when a layout repeats a master's id, the
  // layout is the one renumbered.
  const Renumbered masters = numberIds(masterEntries, masterIds, kFirstMasterId, kLastMasterId);
  if (!masters.changed.empty()) presentation_->markChanged();
  highest = std::max(highest, masters.highest);
  for (Part* master : unchecked) {
    const Renumbered layouts = numberIds(
        childrenNamed(childInNamespace(master->xml().document_element(), ns::kPresentation, "sldLayoutIdLst"),
                      "sldLayoutId"),
        masterIds, kFirstMasterId, kLastMasterId);
    if (!layouts.changed.empty()) master->markChanged();
    // The remembered value is the highest layout id, or 0 when the master lists no layouts.
    memo::remember(kCheckedMasterMemo, *master, layouts.highest);
    highest = std::max(highest, layouts.highest);
  }
  // New master and layout ids start right above the highest one seen, e.g. 2147483660 →
  // 2147483661.
  masterIds_.startAbove(highest);

  std::unordered_set<std::string> seenParts;
  std::vector<pugi::xml_node> slideEntries =
      childrenNamed(childInNamespace(root, ns::kPresentation, "sldIdLst"), "sldId");
  for (pugi::xml_node entry : slideEntries) {
    const std::string relId = relationshipAttribute(entry, "id");
    const Relationship* rel = rels.find(relId);
    Part* slide = rel && !rel->external ? package_->find(rel->targetPart) : nullptr;
    if (!slide || slide->contentType() != contenttype::kSlide) {
      package_->fail("the slide list names a slide that is missing (relationship " + relId + ")");
    }
    // Duplicates are detected by partKey, not by the raw name.
    if (!seenParts.insert(partKey(slide->name())).second) {
      package_->fail("the slide list names the slide " + slide->name() + " twice");
    }
    SlideEntry slideEntry;
    slideEntry.relationshipId = relId;
    slideEntry.part = slide->name();
    // slideIndex_ maps partKey to the position in slides_, which follows sldIdLst order.
    slideIndex_.emplace(partKey(slide->name()), slides_.size());
    slides_.push_back(std::move(slideEntry));
  }
  // Slide ids: the sections name slides by id, so a slide renumbered here is
  // renumbered in its section too (the n-th listing of an id there goes with
  // the n-th slide that had it).
  std::vector<std::string> oldIds;
  // The old ids are captured first, because numberIds rewrites the attributes in place.
  for (pugi::xml_node entry : slideEntries) oldIds.emplace_back(entry.attribute("id").value());
  std::unordered_set<std::uint64_t> slideIds;
  const Renumbered renumbered = numberIds(slideEntries, slideIds, kFirstSlideId, kLastSlideId);
  if (!renumbered.changed.empty()) {
    std::unordered_map<std::string, std::vector<pugi::xml_node>> listed;
    for (pugi::xml_node section : childrenNamed(sectionListOf(root), "section")) {
      for (pugi::xml_node entry : childrenNamed(childInNamespace(section, ns::kP14, "sldIdLst"), "sldId"))
        listed[entry.attribute("id").value()].push_back(entry);
    }
    std::unordered_map<std::string, std::size_t> used;
    std::unordered_map<const void*, std::uint64_t> newIds;
    for (const auto& [entry, id] : renumbered.changed) newIds[entry.internal_object()] = id;
    // Matching is by id text, and only renumbered slides are changed. If two slides both had "300"
    // and the second became 301, the second listing of "300" in the sections becomes "301", while
    // the first listing keeps "300".
    for (std::size_t i = 0; i < slideEntries.size(); ++i) {
      auto& nodes = listed[oldIds[i]];
      const std::size_t n = used[oldIds[i]]++;
      auto found = newIds.find(slideEntries[i].internal_object());
      if (found != newIds.end() && n < nodes.size())
        nodes[n].attribute("id").set_value(std::to_string(found->second).c_str());
    }
    presentation_->markChanged();
  }
  for (std::size_t i = 0; i < slideEntries.size(); ++i)
    slides_[i].id = static_cast<long>(*parseId(slideEntries[i].attribute("id").value()));
  slideIds_.startAbove(renumbered.highest);

  if (pugi::xml_node size = childInNamespace(root, ns::kPresentation, "sldSz")) {
    // strtoll gives 0 for a missing attribute. Without sldSz, the stored size is left unchanged.
    slideWidth_ = std::strtoll(size.attribute("cx").value(), nullptr, 10);
    slideHeight_ = std::strtoll(size.attribute("cy").value(), nullptr, 10);
  }
}

// Every layout the master lists must name this master back, and the master must have a theme.
void PresentationDocument::validateMaster(Part& master) {
  for (Part* layout : layoutsOf(master)) {
    if (&masterOf(*layout) != &master) {
      package_->fail("the slide layout " + layout->name() + " does not belong to the master that lists it");
    }
  }
  themeOf(master);
}

// The result is 1-based; 0 means the part is not in the slide list.
int PresentationDocument::indexOfSlide(const std::string& slidePart) const {
  auto found = slideIndex_.find(partKey(slidePart));
  return found == slideIndex_.end() ? 0 : static_cast<int>(found->second) + 1;
}

long PresentationDocument::slideIdOf(const std::string& slidePart) const {
  const int index = indexOfSlide(slidePart);
  // 0 lies below the slide id range, so it never matches a real slide id.
  return index == 0 ? 0 : slides_[static_cast<std::size_t>(index) - 1].id;
}

// Unlike load(), entries that do not resolve are skipped instead of failing.
std::vector<Part*> PresentationDocument::masters() const {
  std::vector<Part*> list;
  Relationships& rels = presentation_->relationships();
  for (pugi::xml_node entry : childrenNamed(
           childInNamespace(presentationElement(), ns::kPresentation, "sldMasterIdLst"), "sldMasterId")) {
    const Relationship* rel = rels.find(relationshipAttribute(entry, "id"));
    if (rel && !rel->external) {
      if (Part* master = package_->find(rel->targetPart)) list.push_back(master);
    }
  }
  return list;
}

Part* PresentationDocument::notesMaster() const {
  const Relationship* rel = presentation_->relationships().firstOf(RelType::NotesMaster);
  return rel && !rel->external ? package_->find(rel->targetPart) : nullptr;
}

namespace {

// Follows the first relationship of the kind. It fails when that relationship is missing or
// external, its target is absent or has the wrong content type, or the part points at itself.
Part& chainStep(const Package& package, Part& from, RelType kind, const char* contentType, const char* what) {
  const Relationship* rel = from.relationships().firstOf(kind);
  Part* target = rel && !rel->external ? package.find(rel->targetPart) : nullptr;
  if (!target || target->contentType() != contentType || target == &from) {
    package.fail("the part " + from.name() + " has no " + what);
  }
  return *target;
}

}  // namespace

Part& PresentationDocument::layoutOf(Part& slide) const {
  return chainStep(*package_, slide, RelType::SlideLayout, contenttype::kSlideLayout, "slide layout");
}

Part& PresentationDocument::masterOf(Part& layout) const {
  return chainStep(*package_, layout, RelType::SlideMaster, contenttype::kSlideMaster, "slide master");
}

Part& PresentationDocument::themeOf(Part& master) const {
  return chainStep(*package_, master, RelType::Theme, contenttype::kTheme, "theme");
}

// Layouts come back in sldLayoutIdLst order.
std::vector<Part*> PresentationDocument::layoutsOf(Part& master) const {
  std::vector<Part*> list;
  Relationships& rels = master.relationships();
  for (pugi::xml_node entry :
       childrenNamed(childInNamespace(master.xml().document_element(), ns::kPresentation, "sldLayoutIdLst"),
                     "sldLayoutId")) {
    const Relationship* rel = rels.find(relationshipAttribute(entry, "id"));
    Part* layout = rel && !rel->external ? package_->find(rel->targetPart) : nullptr;
    if (!layout || layout->contentType() != contenttype::kSlideLayout) {
      package_->fail("the master " + master.name() +
                     " lists a slide layout that is missing or is no slide layout");
    }
    list.push_back(layout);
  }
  return list;
}

// Example: adding "sldIdLst" (order 3) to a root that has sldMasterIdLst (0) and sldSz (4) inserts
// it before sldSz. The undo step is registered only for a list created here, since an existing one
// returns early.
pugi::xml_node PresentationDocument::ensureList(const char* local) {
  pugi::xml_node root = presentationElement();
  if (pugi::xml_node found = childInNamespace(root, ns::kPresentation, local)) return found;
  const std::string name = qualified(prefix_, local);
  const int position = orderOf(local);
  pugi::xml_node list;
  for (pugi::xml_node child = root.first_child(); child && !list; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const int order = orderOf(localName(child));
    if (order > position) list = root.insert_child_before(name.c_str(), child);
  }
  if (!list) list = root.append_child(name.c_str());
  onRollBack([list] { list.parent().remove_child(list); });
  return list;
}

// A nested Change finds undo_ already set and records nothing. Its steps join the outermost
// snapshot, and only that snapshot is restored.
PresentationDocument::Change::Change(PresentationDocument& document) : document_(document) {
  if (document_.undo_) return;
  outermost_ = true;
  Undo& undo = document_.undo_.emplace();
  undo.package = document_.package_->mark();
  undo.slides = document_.slides_.size();
  undo.nextSlideId = document_.slideIds_.next();
  undo.nextMasterId = document_.masterIds_.next();
  undo.addedSlides = document_.addedSlides_;
  undo.addedNotes = document_.addedNotes_;
}

PresentationDocument::Change::~Change() {
  if (!outermost_) return;
  // Rolled back unless kept_ was set. Resetting undo_ afterwards makes later onRollBack calls
  // no-ops.
  if (!kept_) document_.rollBack();
  document_.undo_.reset();
}

void PresentationDocument::onRollBack(std::function<void()> undo) {
  // Outside a Change, the step is dropped.
  if (undo_) undo_->steps.push_back(std::move(undo));
}

void PresentationDocument::rollBack() {
  Undo& undo = *undo_;
  // Steps run newest first, so an entry is removed before the list that was created for it.
  for (auto step = undo.steps.rbegin(); step != undo.steps.rend(); ++step) (*step)();
  package_->rollBack(undo.package);
  // The index entries of slides added since the snapshot are erased before slides_ is cut back to
  // its old size.
  for (std::size_t i = undo.slides; i < slides_.size(); ++i) slideIndex_.erase(partKey(slides_[i].part));
  slides_.resize(std::min(slides_.size(), undo.slides));
  slideIds_.restoreNext(undo.nextSlideId);
  // Ids handed out inside the change may be free again, so the taken sets are gathered anew.
  slideIds_.forgetTaken();
  masterIds_.restoreNext(undo.nextMasterId);
  masterIds_.forgetTaken();
  sectionIndex_.reset();
  sectionIds_.reset();
  addedSlides_ = undo.addedSlides;
  addedNotes_ = undo.addedNotes;
  // What was derived from parts that are gone (their names are handed out
  // again) is forgotten.
  if (ledger_) ledger_->afterRollBack(*this);
  // Media index entries whose part is gone are dropped. The index stays marked as built.
  std::erase_if(mediaIndex_, [this](const auto& entry) { return package_->find(entry.second) == nullptr; });
}

long PresentationDocument::appendSlide(Part& slide, const std::optional<SectionOrigin>& origin) {
  // The gather callback lists the ids in slides_, and runs only once the top of the range is
  // reached.
  const std::optional<std::uint64_t> free = slideIds_.take([this](std::unordered_set<std::uint64_t>& taken) {
    for (const SlideEntry& entry : slides_) taken.insert(static_cast<std::uint64_t>(entry.id));
  });
  if (!free) package_->fail("no free slide id is left");
  const long id = static_cast<long>(*free);
  const std::string relId = presentation_->relationships().add(RelType::Slide, slide.name());
  onRollBack([this, relId] { presentation_->relationships().remove(relId); });
  pugi::xml_node list = ensureList("sldIdLst");
  pugi::xml_node entry = list.append_child(qualified(prefix_, "sldId").c_str());
  onRollBack([entry] { entry.parent().remove_child(entry); });
  entry.append_attribute("id") = std::to_string(id).c_str();
  entry.append_attribute(relationshipPrefix(presentationElement()).append(":id").c_str()) = relId.c_str();

  // Sections: a slide outside every section is not allowed once there are
  // sections; a deck without sections starts none.
  const bool wholeDeck = origin && origin->id.empty();
  // Example: a whole-deck paste (empty origin id) into a presentation without sections creates
  // none. The same paste into a presentation with sections, or any paste whose origin has an id,
  // goes through placeInSection. A slide with no origin joins the last section when sections
  // exist.
  if (origin && !(wholeDeck && !sectionListOf(presentationElement()))) {
    placeInSection(id, *origin);
  } else if (pugi::xml_node sectionList = sectionListOf(presentationElement())) {
    if (pugi::xml_node last = lastSection(sectionList)) {
      pugi::xml_node added = addToSection(last, id);
      onRollBack([added] { added.parent().remove_child(added); });
      sectionIndex_.reset();
    }
  }
  presentation_->markChanged();

  SlideEntry slideEntry{id, relId, slide.name()};
  slideIndex_.emplace(partKey(slide.name()), slides_.size());
  slides_.push_back(std::move(slideEntry));
  // Counted for updateDocumentProperties at the next save.
  ++addedSlides_;
  return id;
}

PresentationDocument::SectionOrigin PresentationDocument::sectionOf(const std::string& slidePart) const {
  // Empty sections ride on the next section with slides as emptyBefore; trailing empty sections
  // become emptyAfter of the last listed slide only. Example: sections A (empty), B (256, 257), C
  // (empty). Both slides map to B with emptyBefore {A}, and only 257 carries emptyAfter {C}.
  if (!sectionIndex_) {
    // One pass over the sections for all slides: a paste asks for every
    // slide of its source.
    sectionIndex_.emplace();
    std::vector<std::string> empty;  // the empty sections since the last one with slides
    long lastListed = 0;             // the last slide of the last section with slides
    for (pugi::xml_node section : childrenNamed(sectionListOf(presentationElement()), "section")) {
      const std::vector<pugi::xml_node> entries =
          childrenNamed(childInNamespace(section, ns::kP14, "sldIdLst"), "sldId");
      if (entries.empty()) {
        empty.emplace_back(section.attribute("name").value());
        continue;
      }
      SectionOrigin origin{
          serial_, section.attribute("id").value(), section.attribute("name").value(), std::move(empty), {}};
      empty.clear();
      for (pugi::xml_node entry : entries) {
        lastListed = entry.attribute("id").as_llong();
        sectionIndex_->emplace(lastListed, origin);
      }
    }
    if (!empty.empty()) {
      if (auto last = sectionIndex_->find(lastListed); last != sectionIndex_->end())
        last->second.emptyAfter = std::move(empty);
    }
  }
  if (auto found = sectionIndex_->find(slideIdOf(slidePart)); found != sectionIndex_->end())
    return found->second;
  // A slide in no section gets an origin with an empty id, named after the file stem of the path
  // it was opened from; appendSlide treats the empty id as a whole-deck paste.
  return SectionOrigin{serial_, "", std::filesystem::path(openedFrom_).stem().string(), {}, {}};
}

void PresentationDocument::placeInSection(long slideId, const SectionOrigin& origin) {
  sectionIndex_.reset();
  // A paste taken back leaves the sections as they were: what is added here
  // is removed again, later additions first.
  onRollBack([this, origin = lastOrigin_, section = lastOriginSection_] {
    lastOrigin_ = origin;
    lastOriginSection_ = section;
  });
  auto takeBack = [this](pugi::xml_node added) {
    onRollBack([added] { added.parent().remove_child(added); });
  };
  pugi::xml_node list = sectionListOf(presentationElement());
  // The ids are gathered before any section is created here. Without a section list, the set
  // starts empty.
  if (!sectionIds_) {
    // Gathered once: a join adds sections deck by deck, each checked against them.
    sectionIds_.emplace();
    for (pugi::xml_node section : childrenNamed(list, "section"))
      sectionIds_->insert(section.attribute("id").value());
  }
  std::unordered_set<std::string>& taken = *sectionIds_;
  // The p14 prefix is declared on the new sectionLst itself.
  if (!list) {
    pugi::xml_node extLst = ensureList("extLst");
    pugi::xml_node ext = extLst.append_child(qualified(prefix_, "ext").c_str());
    // Only the ext is registered: removing it also takes away the list and the default section
    // made inside it.
    takeBack(ext);
    ext.append_attribute("uri") = kSectionsUri;
    list = ext.append_child("p14:sectionLst");
    list.append_attribute("xmlns:p14") = ns::kP14;
    // The slides already here form the first section, named as the
    // presentation application names it.
    if (slides_.size() > 0) {
      pugi::xml_node first = addSection(list, "Default Section", "Default Section", taken);
      for (const SlideEntry& entry : slides_) addToSection(first, entry.id);
    }
  }
  pugi::xml_node last = lastSection(list);
  // Consecutive slides from one source section share a section, but only while the list's last
  // section is still the one made for that source. A paste from another origin in between starts a
  // new section. The check also needs a last section to exist.
  const bool continues = lastOrigin_ && lastOrigin_->source == origin.source &&
                         lastOrigin_->id == origin.id && last &&
                         lastOriginSection_ == last.attribute("id").value();
  // The slide id in the seed keeps seeds from different placements apart.
  const std::string seed = "/" + std::to_string(slideId);
  if (!continues) {
    for (const std::string& name : origin.emptyBefore)
      takeBack(addSection(list, name, name + seed + "/before", taken));
    last = addSection(list, origin.name, origin.name + seed, taken);
    takeBack(last);
    lastOrigin_ = origin;
    lastOriginSection_ = last.attribute("id").value();
  }
  takeBack(addToSection(last, slideId));
  // Only the last slide of a source section carries emptyAfter, so trailing empty sections are
  // added once, after it.
  for (const std::string& name : origin.emptyAfter)
    takeBack(addSection(list, name, name + seed + "/after", taken));
}

void PresentationDocument::removeSlides(const std::vector<std::string>& slideParts) {
  std::unordered_set<std::string> removed;
  for (const std::string& part : slideParts) removed.insert(partKey(part));
  pugi::xml_node root = presentationElement();
  Relationships& rels = presentation_->relationships();

  // The presentation's own lists.
  std::unordered_set<std::string> relIds;
  std::unordered_set<std::string> ids;
  for (const SlideEntry& entry : slides_) {
    if (removed.count(partKey(entry.part)) == 0) continue;
    relIds.insert(entry.relationshipId);
    // Ids are kept as decimal text to match the section entries' id attributes.
    ids.insert(std::to_string(entry.id));
  }
  for (pugi::xml_node entry : childrenNamed(childInNamespace(root, ns::kPresentation, "sldIdLst"), "sldId")) {
    // childrenNamed returns its nodes collected beforehand, so removing entries inside the loop
    // does not disturb it.
    if (relIds.count(relationshipAttribute(entry, "id")) != 0) entry.parent().remove_child(entry);
  }
  for (pugi::xml_node section : childrenNamed(sectionListOf(root), "section")) {
    for (pugi::xml_node entry : childrenNamed(childInNamespace(section, ns::kP14, "sldIdLst"), "sldId")) {
      if (ids.count(entry.attribute("id").value()) != 0) entry.parent().remove_child(entry);
    }
  }
  // Custom shows name slides by relationship id.
  for (pugi::xml_node show :
       childrenNamed(childInNamespace(root, ns::kPresentation, "custShowLst"), "custShow")) {
    for (pugi::xml_node entry : childrenNamed(childInNamespace(show, ns::kPresentation, "sldLst"), "sld")) {
      if (relIds.count(relationshipAttribute(entry, "id")) != 0) entry.parent().remove_child(entry);
    }
  }
  for (const std::string& id : relIds) rels.remove(id);
  presentation_->markChanged();
  std::erase_if(slides_, [&](const SlideEntry& entry) { return removed.count(partKey(entry.part)) != 0; });
  slideIndex_.clear();
  // Positions shift after removal, so the index is rebuilt.
  for (std::size_t i = 0; i < slides_.size(); ++i) slideIndex_.emplace(partKey(slides_[i].part), i);

  // What is still reached from the root without the removed slides; the
  // parts that are not are removed. A relationship of a part that stays to a
  // removed one goes, with the elements that name it.
  std::unordered_set<std::string> reached;
  std::vector<Part*> stack;
  // The walk starts at the package's relationships. Removed slides are never entered, so parts
  // reached only through them drop out. Example: a notes slide referenced only by a removed slide
  // is removed, while an image also used by a kept slide stays.
  auto reach = [&](const Relationship& rel) {
    Part* target = rel.external || rel.targetPart.empty() ? nullptr : package_->find(rel.targetPart);
    if (!target) return;
    const std::string key = partKey(target->name());
    if (removed.count(key) == 0 && reached.insert(key).second) stack.push_back(target);
  };
  for (const Relationship& rel : package_->relationships().all()) reach(rel);
  while (!stack.empty()) {
    Part* part = stack.back();
    stack.pop_back();
    if (!part->hasRelationships()) continue;
    for (const Relationship& rel : part->relationships().all()) reach(rel);
  }
  for (Part* part : package_->parts()) {
    // Only parts that stay are cleaned. Their relationships to parts that exist but are no longer
    // reached go, and relationships to absent targets are left alone.
    if (reached.count(partKey(part->name())) == 0 || !part->hasRelationships()) continue;
    std::vector<std::string> gone;
    for (const Relationship& rel : part->relationships().all()) {
      if (!rel.external && !rel.targetPart.empty() && package_->find(rel.targetPart) &&
          reached.count(partKey(rel.targetPart)) == 0)
        gone.push_back(rel.id);
    }
    if (gone.empty()) continue;
    for (const std::string& id : gone) part->relationships().remove(id);
    if (isParsableXml(part->contentType())) removeRelationshipReferences(*part, gone);
  }
  for (Part* part : package_->parts()) {
    if (reached.count(partKey(part->name())) != 0) continue;
    // Each removed notes slide lowers addedNotes_, so the Notes count written at save drops by
    // one.
    if (part->contentType() == contenttype::kNotesSlide) --addedNotes_;
    package_->removePart(part->name());
  }
  // The removed ids are free again.
  slideIds_.forgetTaken();
  sectionIndex_.reset();
  sectionIds_.reset();
  slidesRemoved_ = true;
}

// The master must not be listed yet. It takes the next id, then each of its layouts takes the
// following ones in order. Example with next id 2147483661: the master gets that id and its two
// layouts get 2147483662 and 2147483663.
void PresentationDocument::addMaster(Part& master) {
  const std::string relId = presentation_->relationships().add(RelType::SlideMaster, master.name());
  onRollBack([this, relId] { presentation_->relationships().remove(relId); });
  const std::vector<pugi::xml_node> layouts = childrenNamed(
      childInNamespace(master.xml().document_element(), ns::kPresentation, "sldLayoutIdLst"), "sldLayoutId");
  // The master's own layouts are not listed yet, so gathering the ids taken
  // cannot meet the ones being replaced.
  auto gather = [this](std::unordered_set<std::uint64_t>& taken) { gatherMasterIds(taken); };
  auto take = [&] {
    const std::optional<std::uint64_t> free = masterIds_.take(gather);
    if (!free) package_->fail("no free slide master id is left");
    return *free;
  };
  const std::uint64_t masterId = take();
  for (pugi::xml_node layout : layouts) layout.attribute("id").set_value(std::to_string(take()).c_str());
  master.markChanged();
  pugi::xml_node list = ensureList("sldMasterIdLst");
  pugi::xml_node entry = list.append_child(qualified(prefix_, "sldMasterId").c_str());
  onRollBack([entry] { entry.parent().remove_child(entry); });
  entry.append_attribute("id") = std::to_string(masterId).c_str();
  entry.append_attribute(relationshipPrefix(presentationElement()).append(":id").c_str()) = relId.c_str();
  presentation_->markChanged();
}

// Collects every master entry id and every layout id of the listed masters; unreadable ids are
// skipped.
void PresentationDocument::gatherMasterIds(std::unordered_set<std::uint64_t>& taken) const {
  for (pugi::xml_node entry : childrenNamed(
           childInNamespace(presentationElement(), ns::kPresentation, "sldMasterIdLst"), "sldMasterId")) {
    if (const std::optional<std::uint64_t> id = parseId(entry.attribute("id").value())) taken.insert(*id);
  }
  for (Part* master : masters()) {
    for (pugi::xml_node entry : childrenNamed(
             childInNamespace(master->xml().document_element(), ns::kPresentation, "sldLayoutIdLst"),
             "sldLayoutId")) {
      if (const std::optional<std::uint64_t> id = parseId(entry.attribute("id").value())) taken.insert(*id);
    }
  }
}

// The notesMasterIdLst keeps a single entry, naming the new relationship. Its old children are
// copied into a separate document, so a rollback can restore them.
void PresentationDocument::setNotesMaster(Part& notesMaster) {
  const std::string relId = presentation_->relationships().add(RelType::NotesMaster, notesMaster.name());
  onRollBack([this, relId] { presentation_->relationships().remove(relId); });
  pugi::xml_node list = ensureList("notesMasterIdLst");
  // Held in a shared_ptr so the undo lambda stays copyable for std::function.
  auto before = std::make_shared<pugi::xml_document>();
  for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling())
    before->append_copy(child);
  onRollBack([list, before]() mutable {
    while (list.first_child()) list.remove_child(list.first_child());
    for (pugi::xml_node child = before->first_child(); child; child = child.next_sibling())
      list.append_copy(child);
  });
  while (list.first_child()) list.remove_child(list.first_child());
  pugi::xml_node entry = list.append_child(qualified(prefix_, "notesMasterId").c_str());
  entry.append_attribute(relationshipPrefix(presentationElement()).append(":id").c_str()) = relId.c_str();
  presentation_->markChanged();
}

// Returns the existing internal target of the first relationship of the kind. Otherwise it adds a
// part at `name`, or at a free name with the same folder, stem and extension when `name` is taken.
Part& PresentationDocument::presentationLevelPart(RelType kind, const std::string& name,
                                                  const std::string& contentType) {
  Relationships& rels = presentation_->relationships();
  if (const Relationship* rel = rels.firstOf(kind); rel && !rel->external) {
    if (Part* part = package_->find(rel->targetPart)) return *part;
  }
  std::string partName = name;
  if (package_->find(partName)) {
    // The stem is the file name up to its last dot: "a.xml" → "a".
    partName = package_->freeName(folderOf(name), fileNameOf(name).substr(0, fileNameOf(name).rfind('.')),
                                  extensionOf(name));
  }
  Part& part = package_->addPart(partName, contentType);
  const std::string relId = rels.add(kind, part.name());
  onRollBack([this, relId] { presentation_->relationships().remove(relId); });
  return part;
}

std::unordered_multimap<std::uint64_t, std::string>& PresentationDocument::mediaIndex() {
  // Built lazily once, from the parts in /ppt/media, keyed by quickContentKey. It is a multimap
  // because several parts can share a key.
  if (!mediaIndexed_) {
    for (Part* part : package_->parts()) {
      if (partKey(folderOf(part->name())) == "/ppt/media")
        mediaIndex_.emplace(quickContentKey(*part), part->name());
    }
    mediaIndexed_ = true;
  }
  return mediaIndex_;
}

void PresentationDocument::updateDocumentProperties() {
  const Relationship* rel = package_->relationships().firstOf(RelType::ExtendedProperties);
  Part* app = rel && !rel->external ? package_->find(rel->targetPart) : nullptr;
  if (!app || !isParsableXml(app->contentType())) return;
  pugi::xml_node root = app->xml().document_element();
  // Slides is set to the current count, and Notes is adjusted by addedNotes_, which can be
  // negative. Example: Notes 5, two notes slides added and one removed → 6. Only elements that
  // already exist are written.
  if (pugi::xml_node slides = childInNamespace(root, ns::kExtendedProperties, "Slides")) {
    slides.text().set(std::to_string(slides_.size()).c_str());
  }
  if (pugi::xml_node notes = childInNamespace(root, ns::kExtendedProperties, "Notes")) {
    notes.text().set(std::to_string(std::strtol(notes.text().get(), nullptr, 10) + addedNotes_).c_str());
  }
  app->markChanged();
}

void PresentationDocument::makePlainPresentation() {
  // Stops when the content type is already the plain presentation type. Otherwise macro
  // relationships are dropped, together with their part and the parts it points at.
  if (presentation_->contentType() == contenttype::kPresentation) return;
  presentation_->setContentType(contenttype::kPresentation);
  Relationships& rels = presentation_->relationships();
  std::vector<std::string> dropped;
  for (const Relationship& rel : rels.all()) {
    // Ids are collected first, because removing relationships inside rels.all() would disturb the
    // loop.
    if (rel.kind == RelType::VbaProject) dropped.push_back(rel.id);
  }
  for (const std::string& id : dropped) {
    const Relationship* rel = rels.find(id);
    if (!rel->external) {
      if (Part* vba = package_->find(rel->targetPart)) {
        std::vector<std::string> inner;
        for (const Relationship& innerRel : vba->relationships().all()) {
          if (!innerRel.external) inner.push_back(innerRel.targetPart);
        }
        for (const std::string& name : inner) package_->removePart(name);
        package_->removePart(vba->name());
      }
    }
    rels.remove(id);
  }
}

// The name is made unique among existing shows: "Show", then "Show (2)", "Show (3)".
void PresentationDocument::addCustomShow(const std::string& wanted, std::uint64_t id,
                                         const std::vector<std::string>& relIds) {
  pugi::xml_node list = ensureList("custShowLst");
  std::unordered_set<std::string> names;
  for (pugi::xml_node existing : childrenNamed(list, "custShow"))
    names.insert(existing.attribute("name").value());
  std::string name = wanted;
  for (int n = 2; names.count(name) != 0; ++n) name = wanted + " (" + std::to_string(n) + ")";
  pugi::xml_node entry = list.append_child(qualified(prefix_, "custShow").c_str());
  entry.append_attribute("name") = name.c_str();
  entry.append_attribute("id") = std::to_string(id).c_str();
  pugi::xml_node slideList = entry.append_child(qualified(prefix_, "sldLst").c_str());
  const std::string r = relationshipPrefix(presentationElement()) + ":id";
  for (const std::string& relId : relIds) {
    slideList.append_child(qualified(prefix_, "sld").c_str()).append_attribute(r.c_str()) = relId.c_str();
  }
  presentation_->markChanged();
}

namespace {

// The styles of an embedded typeface in schema order (after p:font).
constexpr std::string_view kFontStyles[] = {"regular", "bold", "italic", "boldItalic"};

// Anything that is not one of the four styles, "font" included, gets 4.
int styleOrder(std::string_view style) {
  for (int i = 0; i < 4; ++i) {
    if (kFontStyles[i] == style) return i;
  }
  return 4;
}

// Matches the exact typeface text of the entry's p:font.
pugi::xml_node fontEntryIn(const pugi::xml_node& presentation, const std::string& typeface) {
  for (pugi::xml_node font :
       childrenNamed(childInNamespace(presentation, ns::kPresentation, "embeddedFontLst"), "embeddedFont")) {
    if (typeface == childInNamespace(font, ns::kPresentation, "font").attribute("typeface").value())
      return font;
  }
  return {};
}

}  // namespace

pugi::xml_node PresentationDocument::embeddedFontEntry(const std::string& typeface) const {
  return fontEntryIn(presentationElement(), typeface);
}

std::vector<std::string> PresentationDocument::embeddedStyles(const std::string& typeface) const {
  std::vector<std::string> styles;
  for (pugi::xml_node style = fontEntryIn(presentationElement(), typeface).first_child(); style;
       style = style.next_sibling()) {
    if (style.type() == pugi::node_element && styleOrder(localName(style)) < 4)
      styles.emplace_back(localName(style));
  }
  return styles;
}

// Creates the entry when the typeface is missing, copying the source p:font's attributes. Each
// style is then inserted after the last child that comes before it, which keeps schema order.
// Example: with font and bold present, regular (0) goes right after font; italic (2) goes after
// bold.
void PresentationDocument::addEmbeddedFaces(
    const pugi::xml_node& sourceEntry, const std::vector<std::pair<std::string, std::string>>& styleParts) {
  const pugi::xml_node sourceFont = childInNamespace(sourceEntry, ns::kPresentation, "font");
  pugi::xml_node entry = fontEntryIn(presentationElement(), sourceFont.attribute("typeface").value());
  if (!entry) {
    pugi::xml_node list = ensureList("embeddedFontLst");
    entry = list.append_child(qualified(prefix_, "embeddedFont").c_str());
    onRollBack([entry] { entry.parent().remove_child(entry); });
    pugi::xml_node font = entry.append_child(qualified(prefix_, "font").c_str());
    for (pugi::xml_attribute attribute = sourceFont.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      font.append_attribute(attribute.name()) = attribute.value();
    }
  }
  const std::string r = relationshipPrefix(presentationElement()) + ":id";
  for (const auto& [style, part] : styleParts) {
    const int order = styleOrder(style);
    pugi::xml_node after;  // the last child that comes before this style
    bool present = false;  // a face it has already is kept
    for (pugi::xml_node child = entry.first_child(); child && !present; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view local = localName(child);
      present = local == style;
      if (local == "font" || styleOrder(local) < order) after = child;
    }
    // `after` is null only when the entry has no p:font and no earlier style to follow.
    if (present || !after) continue;
    // A relationship is added only for a face that is actually inserted.
    const std::string relId = presentation_->relationships().add(RelType::Font, part);
    onRollBack([this, relId] { presentation_->relationships().remove(relId); });
    pugi::xml_node added = entry.insert_child_after(qualified(prefix_, style).c_str(), after);
    added.append_attribute(r.c_str()) = relId.c_str();
    onRollBack([added] { added.parent().remove_child(added); });
  }
  presentation_->markChanged();
}

void PresentationDocument::save(const std::string& path, bool plain) {
  prepareSave(plain);
  package_->save(path);
}

void PresentationDocument::prepareSave(bool plain) {
  // The ledger runs first, so its last changes are part of what is saved.
  if (ledger_) ledger_->beforeSave(*this);
  if (plain) makePlainPresentation();
  // The counters are cleared once written, so a later save without new changes leaves the
  // properties alone.
  if (addedSlides_ > 0 || addedNotes_ != 0 || slidesRemoved_) {
    updateDocumentProperties();
    addedSlides_ = 0;
    addedNotes_ = 0;
    slidesRemoved_ = false;
  }
}

}  // namespace deckweld::engine

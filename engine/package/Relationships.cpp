/*
 * Keeps one part's relationships as a vector in file order, an id-to-index map, and a counter for
 * the next 'rIdN' id. load and serialize must be given the same source part, because internal
 * targets are resolved against it on reading and made relative to it on writing. Each change keeps
 * the map in step with the vector, either by appending to both or by rebuilding through index().
 * Each change also sets the changed flag that markWritten clears.
 */
#include "engine/package/Relationships.h"

#include <stdexcept>

#include "engine/package/PartName.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

void Relationships::load(const std::string& sourcePart, std::string_view bytes) {
  pugi::xml_document document;
  parseXml(document, bytes);
  const pugi::xml_node root = document.document_element();
  // The root is checked before the old entries are cleared, so a document with another root throws
  // while the previous contents are still held.
  if (localName(root) != "Relationships") throw std::runtime_error("not a relationships document");
  list_.clear();
  byId_.clear();
  for (const pugi::xml_node node : childrenNamed(root, "Relationship")) {
    Relationship relationship;
    relationship.id = node.attribute("Id").value();
    relationship.type = transitionalUri(node.attribute("Type").value());
    relationship.kind = relTypeOf(relationship.type);
    relationship.target = node.attribute("Target").value();
    relationship.external = std::string_view(node.attribute("TargetMode").value()) == "External";
    if (relationship.id.empty()) throw std::runtime_error("a relationship without an id");
    if (!relationship.external) {
      // A target that cannot be resolved leaves targetPart empty, and serialize then writes the
      // target back as it was read.
      if (auto resolved = resolveTarget(sourcePart, relationship.target)) relationship.targetPart = *resolved;
    }
    if (byId_.count(relationship.id) != 0) {
      throw std::runtime_error("two relationships with the id " + relationship.id);
    }
    byId_.emplace(relationship.id, list_.size());
    list_.push_back(std::move(relationship));
  }
  numberNewIds();
}

void Relationships::index() {
  byId_.clear();
  for (std::size_t i = 0; i < list_.size(); ++i) byId_[list_[i].id] = i;
  numberNewIds();
}

void Relationships::numberNewIds() {
  nextId_ = 1;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const std::string& id = list_[i].id;
    if (id.size() > 3 && id.compare(0, 3, "rId") == 0) {
      int number = 0;
      bool digits = true;
      for (std::size_t k = 3; k < id.size() && digits; ++k) {
        // Digits stop being read once the number passes 100000000, so a very long 'rId' number is
        // skipped rather than overflowing int. Example: rId1, rId7 and rIdX give nextId_ 8.
        if (id[k] < '0' || id[k] > '9' || number > 100000000) {
          digits = false;
        } else {
          number = number * 10 + (id[k] - '0');
        }
      }
      if (digits && number >= nextId_) nextId_ = number + 1;
    }
  }
}

std::string Relationships::serialize(const std::string& sourcePart) const {
  // Written as text: the output's relationships are written at every save.
  std::string out(kXmlDeclaration);
  out.reserve(out.size() + 100 + list_.size() * 160);
  out += "<Relationships";
  appendXmlAttribute(out, "xmlns", ns::kPackageRelationships);
  if (list_.empty()) return out + "/>";
  out += '>';
  for (const auto& relationship : list_) {
    out += "<Relationship";
    appendXmlAttribute(out, "Id", relationship.id);
    appendXmlAttribute(out, "Type", relationship.type);
    // Internal targets are rewritten relative to sourcePart: '/ppt/media/image2.png' held by
    // '/ppt/slides/slide1.xml' is written as '../media/image2.png'.
    if (relationship.external || relationship.targetPart.empty()) {
      appendXmlAttribute(out, "Target", relationship.target);
    } else {
      appendXmlAttribute(out, "Target", relativeTarget(sourcePart, relationship.targetPart));
    }
    if (relationship.external) appendXmlAttribute(out, "TargetMode", "External");
    out += "/>";
  }
  out += "</Relationships>";
  return out;
}

const Relationship* Relationships::find(std::string_view id) const {
  auto found = byId_.find(std::string(id));
  // The pointer is into list_, so add, addAsIs and remove, which grow or shift the vector, can
  // leave it dangling.
  return found == byId_.end() ? nullptr : &list_[found->second];
}

const Relationship* Relationships::firstOf(RelType kind) const {
  for (const auto& relationship : list_) {
    if (relationship.kind == kind) return &relationship;
  }
  return nullptr;
}

std::vector<const Relationship*> Relationships::allOf(RelType kind) const {
  std::vector<const Relationship*> found;
  for (const auto& relationship : list_) {
    if (relationship.kind == kind) found.push_back(&relationship);
  }
  return found;
}

std::string Relationships::add(RelType kind, const std::string& targetPart) {
  std::string id;
  do {
    id = "rId" + std::to_string(nextId_++);
  } while (byId_.count(id) != 0);
  Relationship relationship;
  relationship.id = id;
  relationship.type = relTypeUri(kind);
  relationship.kind = kind;
  relationship.targetPart = targetPart;
  // target holds the absolute part name; serialize writes the relative form from targetPart
  // instead.
  relationship.target = targetPart;
  byId_.emplace(id, list_.size());
  list_.push_back(std::move(relationship));
  changed_ = true;
  return id;
}

void Relationships::addAsIs(Relationship relationship) {
  if (byId_.count(relationship.id) != 0)
    throw std::runtime_error("relationship id " + relationship.id + " taken");
  list_.push_back(std::move(relationship));
  // index() rebuilds the map and recomputes nextId_ from every id, so an added 'rId12' makes the
  // next new id at least 13.
  index();
  changed_ = true;
}

void Relationships::retarget(std::string_view id, const std::string& targetPart) {
  auto found = byId_.find(std::string(id));
  // An unknown id is ignored; type and kind stay as they were.
  if (found == byId_.end()) return;
  list_[found->second].targetPart = targetPart;
  list_[found->second].target = targetPart;
  changed_ = true;
}

void Relationships::remove(std::string_view id) {
  auto found = byId_.find(std::string(id));
  if (found == byId_.end()) return;
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(found->second));
  const int keepNext = nextId_;
  // Erasing shifts the indices of later entries, so the map is rebuilt. nextId_ keeps its old
  // value when that is higher, so removing rId9 as the highest id does not let rId9 be issued
  // again.
  index();
  nextId_ = std::max(nextId_, keepNext);
  changed_ = true;
}

}  // namespace deckweld::engine

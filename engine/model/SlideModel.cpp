/*
 * Resolves a slide's part and its layout, master and theme through the presentation document, and
 * forwards id, index and size queries to it. related() follows one relationship of a part to a
 * target inside the same package. addSlideImage stores picture bytes as a new media part, then
 * looks the part up in the document's media index by a size-and-CRC key. When a part there holds
 * the same bytes, it drops the new part and points the slide's image relationship at the existing
 * one.
 */
#include "engine/model/SlideModel.h"

#include "engine/model/PartContent.h"
#include "engine/model/PresentationDocument.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"

namespace deckweld::engine {

SlideModel::SlideModel(std::shared_ptr<PresentationDocument> document, std::string slidePart)
    : document_(std::move(document)), slidePart_(std::move(slidePart)) {}

void SlideModel::requireOpen() const {
  if (!document_ || document_->closed()) failAutomation("The presentation of this slide has been closed.");
}

Package& SlideModel::package() const { return document_->package(); }

Part& SlideModel::slide() const { return document_->package().part(slidePart_); }
Part& SlideModel::layout() const { return document_->layoutOf(slide()); }
Part& SlideModel::master() const { return document_->masterOf(layout()); }
Part& SlideModel::theme() const { return document_->themeOf(master()); }

pugi::xml_document& SlideModel::slideXml() const { return slide().xml(); }
void SlideModel::markSlideChanged() const { slide().markChanged(); }

long SlideModel::slideId() const { return document_->slideIdOf(slidePart_); }
int SlideModel::slideIndex() const { return document_->indexOfSlide(slidePart_); }
std::int64_t SlideModel::slideWidth() const { return document_->slideWidth(); }
std::int64_t SlideModel::slideHeight() const { return document_->slideHeight(); }

Part* SlideModel::related(Part& from, std::string_view relationshipId) const {
  const Relationship* rel = from.relationships().find(relationshipId);
  // Unknown and external relationships both give nullptr, and so does a target name the package no
  // longer holds.
  if (!rel || rel->external) return nullptr;
  return from.package().find(rel->targetPart);
}

std::string SlideModel::addSlideImage(const std::string& bytes, const std::string& extension) const {
  Package& package = document_->package();
  const std::string name = package.freeName("/ppt/media", "image", extension);
  Part& image = package.addPart(name, package.defaultContentType(extension));
  image.setBytes(bytes);
  // An identical picture already stored is used instead of the new one.
  auto& index = document_->mediaIndex();
  // The key is taken after setBytes so that it covers the new bytes.
  const std::uint64_t key = quickContentKey(image);
  std::string target = name;
  // Different contents can share a key, so every entry under it is compared byte for byte.
  auto [first, last] = index.equal_range(key);
  for (auto it = first; it != last; ++it) {
    Part* existing = package.find(it->second);
    // The new part itself is never counted as its own match.
    if (existing && existing != &image && sameContent(*existing, image)) {
      target = existing->name();
      break;
    }
  }
  // On a match the new part is removed, so the package keeps one copy. Otherwise the new part is
  // indexed under its key, where later calls can find it.
  if (target != name) {
    package.removePart(name);
  } else {
    index.emplace(key, name);
  }
  return slide().relationships().add(RelType::Image, target);
}

}  // namespace deckweld::engine

// A slide of an open presentation as the engine's own code sees it: its part,
// the parts of its design chain (layout, master, theme), and the few package
// services that slide-level code needs. A light handle: copying it is cheap and
// it stays usable as long as the presentation is open.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace deckweld::engine {

class Package;
class Part;
class PresentationDocument;

class SlideModel {
 public:
  SlideModel(std::shared_ptr<PresentationDocument> document, std::string slidePart);

  // Fails with an automation error once the presentation has been closed (or
  // its instance has quit).
  void requireOpen() const;

  PresentationDocument& document() const { return *document_; }
  const std::shared_ptr<PresentationDocument>& sharedDocument() const { return document_; }
  Package& package() const;

  // The slide part and its design chain. Each fails with an automation error
  // when the package lacks the part.
  Part& slide() const;
  Part& layout() const;
  Part& master() const;
  Part& theme() const;
  const std::string& slidePartName() const { return slidePart_; }

  // The slide's XML; after changing it, call markSlideChanged() so that it is
  // written at the next save.
  pugi::xml_document& slideXml() const;
  void markSlideChanged() const;

  long slideId() const;
  int slideIndex() const;  // 1-based
  // The presentation's slide size in EMU (914400 per inch).
  std::int64_t slideWidth() const;
  std::int64_t slideHeight() const;

  // The part an internal relationship of `from` points at; nullptr when the id
  // is unknown, external or its target is missing.
  Part* related(Part& from, std::string_view relationshipId) const;

  // Stores `bytes` as a media part (an identical picture already in the
  // package is reused) and relates the slide to it with an image
  // relationship; returns the relationship id. The content type comes from
  // the extension ("png", "jpeg", ...).
  std::string addSlideImage(const std::string& bytes, const std::string& extension) const;

 private:
  std::shared_ptr<PresentationDocument> document_;
  std::string slidePart_;
};

}  // namespace deckweld::engine

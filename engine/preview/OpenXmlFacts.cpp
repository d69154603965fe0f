/*
 * Reads what an Open XML presentation package states about itself. The package relationships at
 * /_rels/.rels lead to the main part and to the thumbnail. The main part is parsed, and its root
 * must be a presentation. Its sldId entries give the slide count, and its sldSz gives the size. A
 * Failure thrown on the way passes through unchanged, while any other exception becomes a
 * failAutomation naming what could not be read.
 */
#include "engine/preview/OpenXmlFacts.h"

#include <cstdlib>
#include <exception>
#include <pugixml.hpp>

#include "engine/package/EngineFailure.h"
#include "engine/package/Relationships.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {

Relationships packageRelationships(const BoundedZip& zip) {
  const ZipEntry* entry = zip.find("/_rels/.rels");
  // With no package relationships there is no way to the main part, so the whole look fails.
  if (!entry) failAutomation("the package has no relationships (_rels/.rels)");
  Relationships relationships;
  try {
    relationships.load("/", zip.readXml(*entry));
  } catch (const Failure&) {
    // Rethrown as it is so its error number and description survive; only foreign exceptions are
    // reworded below.
    throw;
  } catch (const std::exception& error) {
    failAutomation(std::string("the package's relationships cannot be read (") + error.what() + ")");
  }
  return relationships;
}

std::int64_t emuAttribute(const pugi::xml_node& element, const char* name) {
  // Anything not a positive number gives 0, so for example "-5" or "abc" both leave that dimension
  // unknown.
  const long long value = std::atoll(element.attribute(name).value());
  return value > 0 ? value : 0;
}

}  // namespace

void readOpenXmlFacts(const BoundedZip& zip, PresentationFacts& facts) {
  const Relationships relationships = packageRelationships(zip);
  const Relationship* main = relationships.firstOf(RelType::OfficeDocument);
  // A main relationship that names no part, or whose part is not in the zip, counts as no
  // presentation part.
  const ZipEntry* mainEntry = main && !main->targetPart.empty() ? zip.find(main->targetPart) : nullptr;
  if (!mainEntry) failAutomation("the package has no presentation part");

  pugi::xml_document presentation;
  try {
    parseXml(presentation, zip.readXml(*mainEntry));
  } catch (const Failure&) {
    throw;
  } catch (const std::exception& error) {
    failAutomation(std::string("the presentation part cannot be read (") + error.what() + ")");
  }
  const pugi::xml_node root = presentation.document_element();
  if (localName(root) != "presentation") failAutomation("the main part is not a presentation");
  // Local names only: Strict and transitional packages say the same here.
  facts.slides = static_cast<int>(childrenNamed(childNamed(root, "sldIdLst"), "sldId").size());
  const pugi::xml_node size = childNamed(root, "sldSz");
  facts.widthEmu = emuAttribute(size, "cx");
  facts.heightEmu = emuAttribute(size, "cy");

  // A missing, damaged or oversized picture leaves the facts without one:
  // the count and size are what the look is for.
  const Relationship* thumbnail = relationships.firstOf(RelType::Thumbnail);
  const ZipEntry* thumbnailEntry = thumbnail && !thumbnail->external && !thumbnail->targetPart.empty()
                                       ? zip.find(thumbnail->targetPart)
                                       : nullptr;
  // The size is checked before reading so an oversized picture is never read; the read is also
  // capped at the same limit.
  if (thumbnailEntry && thumbnailEntry->size <= kMaxThumbnailBytes) {
    try {
      facts.thumbnail = zip.read(*thumbnailEntry, kMaxThumbnailBytes);
    } catch (const Failure&) {
      // Cleared so that a partly read picture is not kept.
      facts.thumbnail.clear();
    }
  }
}

}  // namespace deckweld::engine

#include "engine/preview/OpenDocumentFacts.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <pugixml.hpp>
#include <string>

#include "engine/package/EngineFailure.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {

// Parses an entry the document needs; fails naming it when it cannot be had.
void parseEntry(const BoundedZip& zip, const char* partName, pugi::xml_document& document) {
  const ZipEntry* entry = zip.find(partName);
  if (!entry) failAutomation(std::string("the document has no ") + (partName + 1));
  try {
    parseXml(document, zip.readXml(*entry));
  } catch (const Failure&) {
    throw;
  } catch (const std::exception& error) {
    failAutomation(std::string(partName + 1) + " cannot be read (" + error.what() + ")");
  }
}

int slideCount(const pugi::xml_document& content) {
  const pugi::xml_node presentation =
      childNamed(childNamed(content.document_element(), "body"), "presentation");
  return static_cast<int>(childrenNamed(presentation, "page").size());
}

// The page layout of the first master page: every slide of a presentation
// has the same size, and the masters all name the same layout.
pugi::xml_node pageLayoutProperties(const pugi::xml_document& styles) {
  const pugi::xml_node root = styles.document_element();
  const pugi::xml_node master = childNamed(childNamed(root, "master-styles"), "master-page");
  const std::string_view layoutName = attributeNamed(master, "page-layout-name").value();
  if (layoutName.empty()) return {};
  for (const pugi::xml_node layout : childrenNamed(childNamed(root, "automatic-styles"), "page-layout")) {
    if (attributeNamed(layout, "name").value() == layoutName)
      return childNamed(layout, "page-layout-properties");
  }
  return {};
}

}  // namespace

std::int64_t openDocumentLengthToEmu(std::string_view length) {
  double value = 0;
  const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), value);
  if (error != std::errc() || !(value > 0) || !std::isfinite(value)) return 0;
  const std::string_view unit(end, static_cast<std::size_t>(length.data() + length.size() - end));
  double emuPerUnit = 0;
  if (unit == "cm") emuPerUnit = 360000;
  if (unit == "mm") emuPerUnit = 36000;
  if (unit == "in") emuPerUnit = 914400;
  if (unit == "pt") emuPerUnit = 12700;
  if (unit == "pc") emuPerUnit = 152400;
  const double emu = std::round(value * emuPerUnit);
  // Anything past a kilometre is no page.
  if (emu <= 0 || emu > 1e12) return 0;
  return static_cast<std::int64_t>(emu);
}

void readOpenDocumentFacts(const BoundedZip& zip, PresentationFacts& facts) {
  pugi::xml_document content;
  parseEntry(zip, "/content.xml", content);
  facts.slides = slideCount(content);
  content.reset();

  // The count is the main fact; a page size or picture that cannot be had is
  // left unknown.
  try {
    pugi::xml_document styles;
    parseEntry(zip, "/styles.xml", styles);
    const pugi::xml_node page = pageLayoutProperties(styles);
    const std::int64_t width = openDocumentLengthToEmu(attributeNamed(page, "page-width").value());
    const std::int64_t height = openDocumentLengthToEmu(attributeNamed(page, "page-height").value());
    if (width > 0 && height > 0) {
      facts.widthEmu = width;
      facts.heightEmu = height;
    }
  } catch (const Failure&) {
  }
  const ZipEntry* thumbnail = zip.find("/Thumbnails/thumbnail.png");
  if (thumbnail && thumbnail->size <= kMaxThumbnailBytes) {
    try {
      facts.thumbnail = zip.read(*thumbnail, kMaxThumbnailBytes);
    } catch (const Failure&) {
      facts.thumbnail.clear();
    }
  }
}

}  // namespace deckweld::engine

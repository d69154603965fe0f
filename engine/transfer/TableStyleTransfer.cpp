#include "engine/transfer/TableStyleTransfer.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/model/PresentationDocument.h"
#include "engine/model/SeededGuid.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/ScaledMeasures.h"
#include "engine/transfer/SlideScaling.h"

namespace deckweld::engine {

namespace {

constexpr const char* kTableStylesType =
    "application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml";
// The default style the application names when a deck defines none of its own.
constexpr const char* kDefaultStyle = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";

// The a:tableStyleId elements below `root`, in document order.
std::vector<pugi::xml_node> styleIdElements(const pugi::xml_node& root) {
  std::vector<pugi::xml_node> found;
  forEachElement(root, [&](pugi::xml_node node) {
    if (localName(node) != "tableStyleId") return Walk::Continue;
    found.push_back(node);
    return Walk::SkipChildren;
  });
  return found;
}

Part* tableStylesOf(PresentationDocument& document) {
  const Relationship* rel = document.presentationPart().relationships().firstOf(RelType::TableStyles);
  Part* part = rel && !rel->external ? document.package().find(rel->targetPart) : nullptr;
  return part && isParsableXml(part->contentType()) ? part : nullptr;
}

// A style's definition as text, its id left out, so that two styles compare
// by what they draw.
std::string definitionOf(const pugi::xml_node& style) {
  pugi::xml_document scratch;
  pugi::xml_node copy = scratch.append_copy(style);
  copy.remove_attribute("styleId");
  struct Writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } writer;
  copy.print(writer, "", pugi::format_raw);
  return writer.text;
}

}  // namespace

bool namesTableStyle(const pugi::xml_node& slideRoot) { return !styleIdElements(slideRoot).empty(); }

void carryTableStyles(PresentationDocument& target, PresentationDocument& source, Part& slide,
                      const SlideScale& scale) {
  const std::vector<pugi::xml_node> references = styleIdElements(slide.xml().document_element());
  if (references.empty()) return;
  Part* sourceStyles = tableStylesOf(source);
  if (!sourceStyles) return;
  std::unordered_map<std::string, pugi::xml_node> defined;
  for (pugi::xml_node style : childrenNamed(sourceStyles->xml().document_element(), "tblStyle")) {
    defined.emplace(style.attribute("styleId").value(), style);
  }

  bool slideChanged = false;
  // From the slide's last table to its first: the order decides where each
  // style lands in the target's list and which of two clashing ids is
  // renumbered.
  for (auto it = references.rbegin(); it != references.rend(); ++it) {
    const pugi::xml_node reference = *it;
    const std::string id = reference.text().get();
    auto found = defined.find(id);
    if (found == defined.end()) continue;  // a built-in style, known to every reader
    Part* targetStyles = tableStylesOf(target);
    if (!targetStyles) {
      targetStyles =
          &target.presentationLevelPart(RelType::TableStyles, "/ppt/tableStyles.xml", kTableStylesType);
      targetStyles->setBytes(std::string("<a:tblStyleLst xmlns:a=\"") + ns::kDrawing + "\" def=\"" +
                             kDefaultStyle + "\"/>");
    }
    pugi::xml_node list = targetStyles->xml().document_element();
    // A fitted table draws its style's borders fitted too: the style is
    // brought with its measures scaled, which makes it another style than
    // the source's (one per scale), with an id of its own.
    pugi::xml_document scaled;
    pugi::xml_node definition = found->second;
    if (!scale.identity()) {
      definition = scaled.append_copy(found->second);
      forEachElement(definition, [&](pugi::xml_node node) { scaleMeasures(scale, node); });
    }
    const std::string wanted = definitionOf(definition);
    std::string sameDefinition;
    bool idTaken = false;
    std::unordered_set<std::string> ids;
    for (pugi::xml_node style : childrenNamed(list, "tblStyle")) {
      const std::string styleId = style.attribute("styleId").value();
      ids.insert(styleId);
      const bool alike = definitionOf(style) == wanted;
      if (styleId == id) {
        idTaken = true;
        if (alike) sameDefinition = styleId;
      }
      if (alike && sameDefinition.empty()) sameDefinition = styleId;
    }
    std::string use = sameDefinition;
    if (use.empty()) {
      use = scale.identity() ? id : guidFromSeed(wanted);
      if (idTaken || !scale.identity()) {
        for (int attempt = 0; ids.count(use) != 0; ++attempt)
          use = guidFromSeed(wanted + std::to_string(attempt));
      }
      pugi::xml_node copy = list.append_copy(definition);
      copy.attribute("styleId").set_value(use.c_str());
      // The copy carries the namespace bindings of its source list, so its
      // prefixes mean there what they meant in the source.
      for (pugi::xml_attribute binding = sourceStyles->xml().document_element().first_attribute(); binding;
           binding = binding.next_attribute()) {
        const std::string_view name = binding.name();
        if ((name == "xmlns" || name.rfind("xmlns:", 0) == 0) &&
            namespaceForPrefix(list, name == "xmlns" ? std::string_view() : name.substr(6)) !=
                binding.value()) {
          copy.append_attribute(binding.name()) = binding.value();
        }
      }
      targetStyles->markChanged();
    }
    if (use != id) {
      reference.text().set(use.c_str());
      slideChanged = true;
    }
  }
  if (slideChanged) slide.markChanged();
}

}  // namespace deckweld::engine

/*
 * Carries a source presentation's text defaults into pasted parts when they differ from the
 * target's. textDefaultsToKeep decides by comparing the two serialized styles; writeTextDefaults
 * collects the text bodies of non-placeholder shapes, makes sure the DrawingML prefix is bound,
 * and then lets addDefaults merge the levels into each body's list style. addDefaults never
 * overrides a level the body already states, and it keeps the children in schema order.
 */
#include "engine/transfer/TextDefaults.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Part.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

namespace {

// Raw printing adds no indentation, so two equal trees print as equal text; a null node prints as
// empty.
std::string textOf(const pugi::xml_node& node) {
  struct Writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } writer;
  if (node) node.print(writer, "", pugi::format_raw);
  return writer.text;
}

bool isPlaceholder(const pugi::xml_node& shape) {
  return static_cast<bool>(childNamed(childNamed(childNamed(shape, "nvSpPr"), "nvPr"), "ph"));
}

// The text bodies of shapes that are no placeholders, groups and
// alternate content included. Table cells are not among them: their text
// takes its defaults from the master's other-text style (p:otherStyle), which
// comes with the deck's design, not from the presentation's.
void collectBodies(const pugi::xml_node& tree, std::vector<pugi::xml_node>& bodies) {
  forEachElement(tree, [&](pugi::xml_node shape) {
    // The spTree root itself is entered so that its shapes are reached.
    if (shape == tree) return Walk::Continue;
    const std::string_view local = localName(shape);
    // Only groups and alternate content are descended into. Any other element ends the descent, so
    // connectors and graphic frames such as tables contribute no bodies.
    if (local == "grpSp" || local == "AlternateContent" || local == "Choice" || local == "Fallback") {
      return Walk::Continue;
    }
    if (local == "sp" && !isPlaceholder(shape)) {
      if (pugi::xml_node body = childNamed(shape, "txBody")) bodies.push_back(body);
    }
    return Walk::SkipChildren;
  });
}

// Position of a list style child in schema order: defPPr, lvl1pPr..lvl9pPr, extLst.
int orderOf(std::string_view local) {
  if (local == "defPPr") return 0;
  // For example, "lvl3pPr" has size 7 and local[3] is '3', so it orders as 3.
  if (local.size() == 7 && local.rfind("lvl", 0) == 0 && local.substr(4) == "pPr") return local[3] - '0';
  return 10;
}

void addDefaults(pugi::xml_node body, const pugi::xml_node& defaults, const std::string& drawingPrefix) {
  pugi::xml_node list = childNamed(body, "lstStyle");
  // A missing list style goes right after bodyPr when there is one, otherwise first in the body.
  if (!list) {
    const std::string name = drawingPrefix.empty() ? "lstStyle" : drawingPrefix + ":lstStyle";
    pugi::xml_node properties = childNamed(body, "bodyPr");
    list = properties ? body.insert_child_after(name.c_str(), properties) : body.prepend_child(name.c_str());
  }
  for (pugi::xml_node level = defaults.first_child(); level; level = level.next_sibling()) {
    if (level.type() != pugi::node_element) continue;
    const int order = orderOf(localName(level));
    // Order 10 (extLst or any unknown name) is never copied.
    if (order > 9 || childNamed(list, localName(level))) continue;  // the body's own level wins
    pugi::xml_node before;
    // Each copy goes before the first child ordered higher. For example, with lvl1pPr and lvl5pPr
    // present, lvl3pPr lands before lvl5pPr.
    for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && orderOf(localName(child)) > order) {
        before = child;
        break;
      }
    }
    if (before) {
      list.insert_copy_before(level, before);
    } else {
      list.append_copy(level);
    }
  }
}

}  // namespace

pugi::xml_node textDefaultsToKeep(PresentationDocument& target, PresentationDocument& source) {
  const pugi::xml_node from =
      childInNamespace(source.presentationElement(), ns::kPresentation, "defaultTextStyle");
  // A document pasted into itself needs nothing.
  if (!from || &target == &source) return {};
  const pugi::xml_node to =
      childInNamespace(target.presentationElement(), ns::kPresentation, "defaultTextStyle");
  if (to && textOf(from) == textOf(to)) return {};
  return from;
}

std::string textDefaultsKey(const pugi::xml_node& defaults) {
  if (!defaults) return {};
  // Equal serializations give equal keys.
  return std::to_string(std::hash<std::string>{}(textOf(defaults)));
}

bool writeTextDefaults(const pugi::xml_node& defaults, pugi::xml_node root) {
  if (!defaults) return false;
  std::vector<pugi::xml_node> bodies;
  collectBodies(childNamed(childNamed(root, "cSld"), "spTree"), bodies);
  if (bodies.empty()) return false;
  // The list-style children are DrawingML; their prefix must be bound in the
  // part as it is in the source presentation part.
  std::string prefix;
  // The prefix is taken from the first element child; its siblings are assumed to share it.
  for (pugi::xml_node level = defaults.first_child(); level; level = level.next_sibling()) {
    if (level.type() == pugi::node_element) {
      prefix = std::string(prefixOf(level.name()));
      break;
    }
  }
  // When the root does not bind that prefix to DrawingML, the binding is declared on each list
  // style instead.
  if (namespaceForPrefix(root, prefix) != ns::kDrawing) {
    const std::string binding = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    for (pugi::xml_node body : bodies) {
      // Declared on each list style, where the copies land.
      pugi::xml_node list = childNamed(body, "lstStyle");
      if (!list) {
        // With null defaults addDefaults copies no level and only creates the empty list style,
        // which can then carry the binding.
        addDefaults(body, pugi::xml_node(), prefix);
        list = childNamed(body, "lstStyle");
      }
      if (!list.attribute(binding.c_str())) list.append_attribute(binding.c_str()) = ns::kDrawing;
    }
  }
  for (pugi::xml_node body : bodies) addDefaults(body, defaults, prefix);
  return true;
}

void keepTextDefaults(PresentationDocument& target, PresentationDocument& source, Part& slide) {
  const pugi::xml_node defaults = textDefaultsToKeep(target, source);
  // The slide is marked changed only when some body received the defaults.
  if (defaults && writeTextDefaults(defaults, slide.xml().document_element())) slide.markChanged();
}

}  // namespace deckweld::engine

#include "engine/transfer/InheritedTextSizes.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

namespace {

// What text with no size anywhere is drawn at (hundredths of a point).
constexpr std::int64_t kUnstatedSize = 1800;

std::string levelName(int number) { return "lvl" + std::to_string(number) + "pPr"; }

// The size a list-style level (lvlNpPr, defPPr) states, 0 for none.
std::int64_t statedSize(const pugi::xml_node& level) {
  const pugi::xml_attribute size = childNamed(level, "defRPr").attribute("sz");
  if (!size) return 0;
  const long long value = std::strtoll(size.value(), nullptr, 10);
  return value > 0 ? value : 0;
}

// Position of a list style child in schema order: defPPr, lvl1pPr..lvl9pPr, extLst.
int orderOf(std::string_view local) {
  if (local == "defPPr") return 0;
  if (local.size() == 7 && local.rfind("lvl", 0) == 0 && local.substr(4) == "pPr") return local[3] - '0';
  return 10;
}

// The level `number` of a list style, made where it is missing; `prefix` is
// the DrawingML prefix in scope there.
pugi::xml_node levelOf(pugi::xml_node list, int number, const std::string& prefix) {
  const std::string wanted = levelName(number);
  pugi::xml_node before;
  for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (localName(child) == wanted) return child;
    if (!before && orderOf(localName(child)) > number) before = child;
  }
  const std::string name = qualified(prefix, wanted);
  return before ? list.insert_child_before(name.c_str(), before) : list.append_child(name.c_str());
}

// Gives the level a size unless it states one. CT_TextParagraphProperties
// holds defRPr after the spacing, bullet and tab elements and before extLst.
void sizeLevel(pugi::xml_node level, std::int64_t size, const std::string& prefix) {
  pugi::xml_node properties = childNamed(level, "defRPr");
  if (!properties) {
    pugi::xml_node extensions = childNamed(level, "extLst");
    const std::string name = qualified(prefix, "defRPr");
    properties =
        extensions ? level.insert_child_before(name.c_str(), extensions) : level.append_child(name.c_str());
  }
  if (properties.attribute("sz")) return;
  // sz comes first among its attributes only by habit; any order is valid.
  properties.append_attribute("sz") = std::to_string(size).c_str();
}

bool isPlaceholderBody(const pugi::xml_node& body) {
  const pugi::xml_node shape = body.parent();
  for (pugi::xml_node properties = shape.first_child(); properties; properties = properties.next_sibling()) {
    if (properties.type() == pugi::node_element && localName(properties).rfind("nv", 0) == 0)
      return static_cast<bool>(childNamed(childNamed(properties, "nvPr"), "ph"));
  }
  return false;
}

}  // namespace

InheritedTextSizes InheritedTextSizes::of(const PresentationDocument& source) {
  const pugi::xml_node defaults =
      childInNamespace(source.presentationElement(), ns::kPresentation, "defaultTextStyle");
  const std::int64_t common = statedSize(childNamed(defaults, "defPPr"));
  InheritedTextSizes sizes;
  for (int number = 1; number <= 9; ++number) {
    const std::int64_t stated = statedSize(childNamed(defaults, levelName(number)));
    sizes.levels_.at(static_cast<std::size_t>(number - 1)) =
        stated > 0 ? stated : (common > 0 ? common : kUnstatedSize);
  }
  return sizes;
}

void InheritedTextSizes::writeInto(pugi::xml_node root, ScaledPartKind kind) const {
  if (!root) return;
  if (kind == ScaledPartKind::Master) {
    for (pugi::xml_node style : childNamed(root, "txStyles").children()) {
      if (style.type() != pugi::node_element || localName(style) == "extLst") continue;
      // The master's text styles are DrawingML list styles in a PresentationML element.
      std::string prefix;
      for (pugi::xml_node level : style.children()) {
        if (level.type() == pugi::node_element) {
          prefix = std::string(prefixOf(level.name()));
          break;
        }
      }
      if (prefix.empty() && namespaceForPrefix(style, "a") == ns::kDrawing) prefix = "a";
      if (namespaceForPrefix(style, prefix) != ns::kDrawing) continue;
      for (int number = 1; number <= 9; ++number)
        sizeLevel(levelOf(style, number, prefix), level(number), prefix);
    }
  }
  forEachElement(childNamed(root, "cSld"), [&](pugi::xml_node body) {
    if (localName(body) != "txBody") return Walk::Continue;
    if (isPlaceholderBody(body)) return Walk::SkipChildren;
    const pugi::xml_node bodyProperties = childNamed(body, "bodyPr");
    if (!bodyProperties) return Walk::SkipChildren;
    const std::string prefix(prefixOf(bodyProperties.name()));
    bool used[9] = {};
    bool any = false;
    for (pugi::xml_node paragraph : childrenNamed(body, "p")) {
      const long level = std::strtol(childNamed(paragraph, "pPr").attribute("lvl").value(), nullptr, 10);
      if (level < 0 || level > 8) continue;
      used[level] = true;
      any = true;
    }
    if (!any) return Walk::SkipChildren;
    pugi::xml_node list = childNamed(body, "lstStyle");
    if (!list) list = body.insert_child_after(qualified(prefix, "lstStyle").c_str(), bodyProperties);
    for (int number = 1; number <= 9; ++number) {
      if (used[number - 1]) sizeLevel(levelOf(list, number, prefix), level(number), prefix);
    }
    return Walk::SkipChildren;
  });
}

}  // namespace deckweld::engine

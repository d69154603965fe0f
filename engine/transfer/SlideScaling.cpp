#include "engine/transfer/SlideScaling.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

namespace {

// Insets a text body or table cell has when it names none (EMU).
constexpr std::int64_t kHorizontalInset = 91440;
constexpr std::int64_t kVerticalInset = 45720;

struct Limits {
  std::int64_t low;
  std::int64_t high;
};

// Ranges of the simple types the scaled attributes have.
constexpr Limits kFontSize{100, 400000};
constexpr Limits kCharacterSpacing{-400000, 400000};
constexpr Limits kPointSpacing{0, 158400};
constexpr Limits kLineWidth{0, 20116800};
constexpr Limits kCoordinate{-27273042329600LL, 27273042316900LL};
constexpr Limits kPositive{0, 27273042316900LL};
constexpr Limits kMargin{0, 51206400};
constexpr Limits kIndent{-51206400, 51206400};

void scaleAttribute(const SlideScale& scale, pugi::xml_node node, const char* name, Limits limits) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return;
  char* end = nullptr;
  const char* text = attribute.value();
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') return;  // a value of another form is left as it is
  const std::int64_t scaled = std::clamp(scale.length(value), limits.low, limits.high);
  attribute.set_value(std::to_string(scaled).c_str());
}

void scaleOrDefault(const SlideScale& scale, pugi::xml_node node, const char* name, std::int64_t fallback) {
  if (node.attribute(name)) {
    scaleAttribute(scale, node, name, kPositive);
  } else {
    node.append_attribute(name) = std::to_string(scale.length(fallback)).c_str();
  }
}

void placeFrame(const SlideScale& scale, pugi::xml_node xfrm) {
  if (pugi::xml_node offset = childNamed(xfrm, "off")) {
    if (pugi::xml_attribute x = offset.attribute("x")) {
      x.set_value(
          std::to_string(std::clamp(scale.x(x.as_llong()), kCoordinate.low, kCoordinate.high)).c_str());
    }
    if (pugi::xml_attribute y = offset.attribute("y")) {
      y.set_value(
          std::to_string(std::clamp(scale.y(y.as_llong()), kCoordinate.low, kCoordinate.high)).c_str());
    }
  }
  if (pugi::xml_node extent = childNamed(xfrm, "ext")) {
    scaleAttribute(scale, extent, "cx", kPositive);
    scaleAttribute(scale, extent, "cy", kPositive);
  }
}

// The frame of a top-level shape: p:xfrm of a graphic frame or content
// part, else the a:xfrm of its shape properties.
pugi::xml_node frameOf(pugi::xml_node shape) {
  if (pugi::xml_node direct = childNamed(shape, "xfrm")) return direct;
  for (const char* properties : {"spPr", "grpSpPr"}) {
    if (pugi::xml_node found = childNamed(childNamed(shape, properties), "xfrm")) return found;
  }
  return {};
}

// Whether `node`, found below `tree` by placeShapes(), stands where a shape
// does: one level below the tree or below a branch (mc:Choice, mc:Fallback)
// of an mc:AlternateContent that itself stands there; the levels alternate.
bool standsAsShape(pugi::xml_node node, const pugi::xml_node& tree) {
  bool shapeLevel = true;
  for (pugi::xml_node above = node.parent(); above && above != tree; above = above.parent())
    shapeLevel = !shapeLevel;
  return shapeLevel;
}

void placeShapes(const SlideScale& scale, pugi::xml_node tree) {
  forEachElement(tree, [&](pugi::xml_node node) {
    if (node == tree || !standsAsShape(node, tree)) return Walk::Continue;
    const std::string_view local = localName(node);
    if (local == "AlternateContent") return Walk::Continue;
    if (local == "nvGrpSpPr" || local == "grpSpPr" || local == "extLst") return Walk::SkipChildren;
    if (pugi::xml_node xfrm = frameOf(node)) placeFrame(scale, xfrm);
    return Walk::SkipChildren;
  });
}

bool isPlaceholder(pugi::xml_node shape) {
  for (pugi::xml_node properties = shape.first_child(); properties; properties = properties.next_sibling()) {
    if (properties.type() == pugi::node_element && localName(properties).rfind("nv", 0) == 0) {
      return static_cast<bool>(childNamed(childNamed(properties, "nvPr"), "ph"));
    }
  }
  return false;
}

bool isRunProperties(std::string_view local) {
  return local == "rPr" || local == "defRPr" || local == "endParaRPr";
}

bool isParagraphProperties(std::string_view local) {
  if (local == "pPr" || local == "defPPr") return true;
  return local.size() == 7 && local.rfind("lvl", 0) == 0 && local.substr(4) == "pPr" && local[3] >= '1' &&
         local[3] <= '9';
}

bool isLine(std::string_view local) {
  return local == "ln" || local == "lnL" || local == "lnR" || local == "lnT" || local == "lnB" ||
         local == "lnTlToBr" || local == "lnBlToTr" || local == "uLn";
}

void scaleElement(const SlideScale& scale, pugi::xml_node node, ScaledPartKind kind) {
  const std::string_view local = localName(node);
  if (isRunProperties(local)) {
    scaleAttribute(scale, node, "sz", kFontSize);
    scaleAttribute(scale, node, "spc", kCharacterSpacing);
    scaleAttribute(scale, node, "kern", kFontSize);
  } else if (local == "spcPts") {
    scaleAttribute(scale, node, "val", kPointSpacing);
  } else if (local == "buSzPts") {
    scaleAttribute(scale, node, "val", kFontSize);
  } else if (isLine(local)) {
    scaleAttribute(scale, node, "w", kLineWidth);
  } else if (isParagraphProperties(local)) {
    scaleAttribute(scale, node, "marL", kMargin);
    scaleAttribute(scale, node, "marR", kMargin);
    scaleAttribute(scale, node, "indent", kIndent);
    scaleAttribute(scale, node, "defTabSz", kPositive);
  } else if (local == "tab") {
    scaleAttribute(scale, node, "pos", kCoordinate);
  } else if (local == "gridCol") {
    scaleAttribute(scale, node, "w", kPositive);
  } else if (local == "tr") {
    scaleAttribute(scale, node, "h", kPositive);
  } else if (local == "tcPr") {
    scaleOrDefault(scale, node, "marL", kHorizontalInset);
    scaleOrDefault(scale, node, "marR", kHorizontalInset);
    scaleOrDefault(scale, node, "marT", kVerticalInset);
    scaleOrDefault(scale, node, "marB", kVerticalInset);
  } else if (local == "bodyPr") {
    // A placeholder below the master inherits its insets, scaled with the
    // master; every other text body states them.
    const pugi::xml_node shape = node.parent().parent();
    if (kind == ScaledPartKind::Master || !isPlaceholder(shape)) {
      scaleOrDefault(scale, node, "lIns", kHorizontalInset);
      scaleOrDefault(scale, node, "tIns", kVerticalInset);
      scaleOrDefault(scale, node, "rIns", kHorizontalInset);
      scaleOrDefault(scale, node, "bIns", kVerticalInset);
    } else {
      for (const char* inset : {"lIns", "tIns", "rIns", "bIns"})
        scaleAttribute(scale, node, inset, kPositive);
    }
  }
}

}  // namespace

SlideScale SlideScale::fit(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t targetWidth,
                           std::int64_t targetHeight) {
  SlideScale scale;
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return scale;
  if (sourceWidth == targetWidth && sourceHeight == targetHeight) return scale;
  // s = min(tw / sw, th / sh), kept as a fraction so equal sizes always give
  // equal results; the products stay far below 2^63 for any slide size.
  if (targetWidth * sourceHeight <= targetHeight * sourceWidth) {
    scale.numerator_ = targetWidth;
    scale.denominator_ = sourceWidth;
  } else {
    scale.numerator_ = targetHeight;
    scale.denominator_ = sourceHeight;
  }
  const std::int64_t divisor = std::gcd(scale.numerator_, scale.denominator_);
  scale.numerator_ /= divisor;
  scale.denominator_ /= divisor;
  scale.offsetX_ = (targetWidth - scale.length(sourceWidth)) / 2;
  scale.offsetY_ = (targetHeight - scale.length(sourceHeight)) / 2;
  return scale;
}

std::int64_t SlideScale::length(std::int64_t value) const {
  if (numerator_ == denominator_) return value;
  // Rounded half away from zero, in integers wide enough for any value a
  // hostile part may hold.
  __extension__ typedef __int128 Wide;
  const Wide product = static_cast<Wide>(value) * numerator_;
  const Wide half = denominator_ / 2;
  const Wide result = product >= 0 ? (product + half) / denominator_ : -((-product + half) / denominator_);
  constexpr Wide kLimit = static_cast<Wide>(1) << 62;
  return static_cast<std::int64_t>(std::clamp(result, -kLimit, kLimit));
}

std::string SlideScale::key() const {
  return std::to_string(numerator_) + "/" + std::to_string(denominator_) + "+" + std::to_string(offsetX_) +
         "," + std::to_string(offsetY_);
}

void scalePart(pugi::xml_node root, const SlideScale& scale, ScaledPartKind kind) {
  if (scale.identity() || !root) return;
  placeShapes(scale, childNamed(childNamed(root, "cSld"), "spTree"));
  forEachElement(root, [&](pugi::xml_node node) { scaleElement(scale, node, kind); });
}

}  // namespace deckweld::engine

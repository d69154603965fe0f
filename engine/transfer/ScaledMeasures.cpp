#include "engine/transfer/ScaledMeasures.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/package/Xml.h"
#include "engine/transfer/SlideScaling.h"

namespace deckweld::engine {

namespace {

// Ranges of the simple types the scaled attributes have.
constexpr Limits kCharacterSpacing{-400000, 400000};
constexpr Limits kPointSpacing{0, 158400};
constexpr Limits kLineWidth{0, 20116800};
constexpr Limits kMargin{0, 51206400};
constexpr Limits kIndent{-51206400, 51206400};
constexpr Limits kMarkerSize{2, 72};
constexpr Limits kPercentage{-2147483648LL, 2147483647LL};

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

bool isDrawingElement(const pugi::xml_node& node) { return namespaceOf(node) == ns::kDrawing; }

// Shadows, glow, soft edges, reflection and the 3-D extrusion, contour and
// bevels: their distances, radii and depths are EMU (ST_PositiveCoordinate,
// ST_Coordinate for the depth).
void scaleEffect(const SlideScale& scale, pugi::xml_node node, std::string_view local) {
  if (local == "outerShdw" || local == "innerShdw" || local == "reflection") {
    scaleAttribute(scale, node, "blurRad", kPositive);
    scaleAttribute(scale, node, "dist", kPositive);
  } else if (local == "prstShdw") {
    scaleAttribute(scale, node, "dist", kPositive);
  } else if (local == "glow" || local == "softEdge") {
    scaleAttribute(scale, node, "rad", kPositive);
  } else if (local == "blur") {
    scaleAttribute(scale, node, "rad", kPositive);
  } else if (local == "sp3d") {
    scaleAttribute(scale, node, "extrusionH", kPositive);
    scaleAttribute(scale, node, "contourW", kPositive);
    scaleAttribute(scale, node, "z", kCoordinate);
  } else if (local == "bevelT" || local == "bevelB") {
    scaleAttribute(scale, node, "w", kPositive);
    scaleAttribute(scale, node, "h", kPositive);
  }
}

// A freeform path without its own w and h is drawn in the shape's box as it
// is measured, EMU: its points and arc radii follow the page, and so do the
// plain values of the geometry's guides, which such paths use as EMU. A path
// with w and h is a fraction of the box and stays, and so do its guides when
// every path of the geometry has them.
void scaleFreeform(const SlideScale& scale, pugi::xml_node geometry) {
  bool measured = false;
  for (pugi::xml_node path : childrenNamed(childNamed(geometry, "pathLst"), "path")) {
    if (path.attribute("w") || path.attribute("h")) continue;
    measured = true;
    for (pugi::xml_node step = path.first_child(); step; step = step.next_sibling()) {
      if (localName(step) == "arcTo") {
        scaleAttribute(scale, step, "wR", kCoordinate);
        scaleAttribute(scale, step, "hR", kCoordinate);
      }
      for (pugi::xml_node point : childrenNamed(step, "pt")) {
        scaleAttribute(scale, point, "x", kCoordinate);
        scaleAttribute(scale, point, "y", kCoordinate);
      }
    }
  }
  if (!measured) return;
  for (const char* list : {"avLst", "gdLst"}) {
    for (pugi::xml_node guide : childrenNamed(childNamed(geometry, list), "gd")) {
      const std::string_view formula = guide.attribute("fmla").value();
      if (formula.rfind("val ", 0) != 0) continue;
      char* end = nullptr;
      const std::string number(formula.substr(4));
      const long long value = std::strtoll(number.c_str(), &end, 10);
      if (end == number.c_str() || *end != '\0') continue;
      guide.attribute("fmla").set_value(("val " + std::to_string(scale.length(value))).c_str());
    }
  }
}

}  // namespace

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

void scaleMeasures(const SlideScale& scale, pugi::xml_node node) {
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
  } else if (local == "tile" && isDrawingElement(node)) {
    // A tile is the picture at its own size times sx, sy, placed at tx, ty:
    // both follow the page.
    scaleAttribute(scale, node, "tx", kCoordinate);
    scaleAttribute(scale, node, "ty", kCoordinate);
    scaleAttribute(scale, node, "sx", kPercentage);
    scaleAttribute(scale, node, "sy", kPercentage);
  } else if (local == "custGeom" && isDrawingElement(node)) {
    scaleFreeform(scale, node);
  } else if (local == "size" && localName(node.parent()) == "marker") {
    scaleAttribute(scale, node, "val", kMarkerSize);  // a chart marker, in points
  } else if (isDrawingElement(node)) {
    scaleEffect(scale, node, local);
  }
}

}  // namespace deckweld::engine

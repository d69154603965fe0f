#include "engine/transfer/ScaledParts.h"

#include <string>

#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/ScaledMeasures.h"
#include "engine/transfer/SlideScaling.h"

namespace deckweld::engine {

namespace {

constexpr std::string_view kChart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr std::string_view kChartShapes =
    "application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml";
constexpr std::string_view kDiagramDrawing = "application/vnd.ms-office.drawingml.diagramDrawing+xml";
// A chart's style part (its text sizes and line widths, which applications
// apply when the chart is restyled or drawn) and its colour part, and the
// newer chart format (cx:chartSpace: waterfall, treemap, ...).
constexpr std::string_view kChartStyle = "application/vnd.ms-office.chartstyle+xml";
constexpr std::string_view kChartColors = "application/vnd.ms-office.chartcolorstyle+xml";
constexpr std::string_view kChartEx = "application/vnd.ms-office.chartex+xml";

// The size chart text has when nothing states one (hundredths of a point).
constexpr std::int64_t kChartTextSize = 1000;

// Insets a text body has when it names none (EMU).
constexpr std::int64_t kHorizontalInset = 91440;
constexpr std::int64_t kVerticalInset = 45720;

void scaleLengths(const SlideScale& scale, pugi::xml_node node, const char* first, const char* second,
                  Limits limits) {
  scaleAttribute(scale, node, first, limits);
  scaleAttribute(scale, node, second, limits);
}

// The prefix bound to DrawingML in scope at `node`; empty when none is.
std::string drawingPrefix(pugi::xml_node node) {
  for (pugi::xml_node at = node; at; at = at.parent()) {
    for (pugi::xml_attribute attribute = at.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view name = attribute.name();
      if (name.rfind("xmlns:", 0) == 0 && std::string_view(attribute.value()) == ns::kDrawing)
        return std::string(name.substr(6));
    }
  }
  return {};
}

// A chart's text inherits its size from the chart space's text properties,
// and where those state none it is 10 pt: stated, scaled, so that it follows.
void stateChartTextSize(const SlideScale& scale, pugi::xml_node chartSpace) {
  const std::string size =
      std::to_string(std::max<std::int64_t>(kFontSize.low, scale.length(kChartTextSize)));
  if (pugi::xml_node textProperties = childNamed(chartSpace, "txPr")) {
    pugi::xml_node paragraph = childNamed(textProperties, "p");
    pugi::xml_node properties = childNamed(paragraph, "pPr");
    pugi::xml_node defaults = childNamed(properties, "defRPr");
    if (defaults && !defaults.attribute("sz")) defaults.append_attribute("sz") = size.c_str();
    return;  // a chart space stating its text in another shape is left as it is
  }
  const std::string chartPrefix(prefixOf(chartSpace.name()));
  std::string a = drawingPrefix(chartSpace);
  const bool declare = a.empty();
  if (declare) a = "a";
  // CT_ChartSpace: ... chart, spPr, txPr, externalData, printSettings, userShapes, extLst.
  pugi::xml_node after = childNamed(chartSpace, "spPr");
  if (!after) after = childNamed(chartSpace, "chart");
  if (!after) return;
  pugi::xml_node textProperties =
      chartSpace.insert_child_after(qualified(chartPrefix, "txPr").c_str(), after);
  if (declare) textProperties.append_attribute("xmlns:a") = ns::kDrawing;
  textProperties.append_child(qualified(a, "bodyPr").c_str());
  textProperties.append_child(qualified(a, "lstStyle").c_str());
  pugi::xml_node paragraph = textProperties.append_child(qualified(a, "p").c_str());
  paragraph.append_child(qualified(a, "pPr").c_str())
      .append_child(qualified(a, "defRPr").c_str())
      .append_attribute("sz") = size.c_str();
  paragraph.append_child(qualified(a, "endParaRPr").c_str()).append_attribute("lang") = "en-US";
}

void fitChart(const SlideScale& scale, pugi::xml_node root) {
  forEachElement(root, [&](pugi::xml_node node) { scaleMeasures(scale, node); });
  stateChartTextSize(scale, root);
}

// Shapes drawn over a chart: those anchored by an absolute size keep it
// scaled; relative anchors are fractions of the chart and stay.
void fitChartShapes(const SlideScale& scale, pugi::xml_node root) {
  forEachElement(root, [&](pugi::xml_node node) {
    scaleMeasures(scale, node);
    if (localName(node) == "ext" && localName(node.parent()) == "absSizeAnchor")
      scaleLengths(scale, node, "cx", "cy", kPositive);
  });
}

// Every position in a diagram's drawing is measured from the diagram's
// frame, so it scales about the frame's corner: offsets, extents, the text
// frames and group child spaces alike.
void fitDiagramDrawing(const SlideScale& scale, pugi::xml_node root) {
  forEachElement(root, [&](pugi::xml_node node) {
    scaleMeasures(scale, node);
    const std::string_view local = localName(node);
    if (local == "off" || local == "chOff") {
      scaleLengths(scale, node, "x", "y", kCoordinate);
    } else if (local == "ext" || local == "chExt") {
      scaleLengths(scale, node, "cx", "cy", kPositive);
    } else if (local == "bodyPr") {
      const auto inset = [&](const char* name, std::int64_t fallback) {
        if (node.attribute(name)) {
          scaleAttribute(scale, node, name, kPositive);
        } else {
          node.append_attribute(name) = std::to_string(scale.length(fallback)).c_str();
        }
      };
      inset("lIns", kHorizontalInset);
      inset("tIns", kVerticalInset);
      inset("rIns", kHorizontalInset);
      inset("bIns", kVerticalInset);
    }
  });
}

}  // namespace

bool isFittedWithItsSlide(std::string_view contentType) {
  return contentType == kChart || contentType == kChartShapes || contentType == kDiagramDrawing ||
         contentType == kChartStyle || contentType == kChartColors || contentType == kChartEx;
}

void fitWithItsSlide(std::string_view contentType, pugi::xml_node root, const SlideScale& scale) {
  if (scale.identity() || !root) return;
  if (contentType == kChart) {
    fitChart(scale, root);
  } else if (contentType == kChartShapes) {
    fitChartShapes(scale, root);
  } else if (contentType == kDiagramDrawing) {
    fitDiagramDrawing(scale, root);
  } else if (contentType == kChartStyle || contentType == kChartEx) {
    // Their text and line properties are DrawingML's, under their own
    // element names where they differ (cs:defRPr): measured alike.
    forEachElement(root, [&](pugi::xml_node node) { scaleMeasures(scale, node); });
  }
}

}  // namespace deckweld::engine

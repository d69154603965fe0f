// Everything with a size on a slide of another page size lands scaled by the
// slide's factor, also where the slide does not hold the size itself: text
// sized by its layout, master or presentation defaults, charts, the stored
// drawing of a diagram, tiled fills, effects and motion paths. One join per
// page pair and kind of content; the values in the output are compared with
// the source's times the factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <pugixml.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/package/Xml.h"
#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using deckbuilder::DeckBuilder;
using deckbuilder::SlideSize;
using deckbuilder::SlideSpec;
using testsupport::PackageView;

std::vector<pugi::xml_node> elementsNamed(const pugi::xml_node& root, const std::string& name) {
  std::vector<pugi::xml_node> found;
  for (const pugi::xpath_node& each : root.select_nodes(".//*")) {
    if (localName(each.node()) == name) found.push_back(each.node());
  }
  return found;
}

// The page pair of a join and what it makes of lengths and page fractions.
struct PagePair {
  const char* name;
  SlideSize source;
  SlideSize target;

  double factor() const {
    return std::min(static_cast<double>(target.cx) / static_cast<double>(source.cx),
                    static_cast<double>(target.cy) / static_cast<double>(source.cy));
  }
  double horizontalShare() const {
    return static_cast<double>(source.cx) * factor() / static_cast<double>(target.cx);
  }
  double verticalShare() const {
    return static_cast<double>(source.cy) * factor() / static_cast<double>(target.cy);
  }
};

constexpr SlideSize kWide{12192000, 6858000};
constexpr SlideSize kWideTen{9144000, 5143500};  // 16:9 ten inches wide, as 4:3 decks are
constexpr SlideSize kStandard{9144000, 6858000};
constexpr SlideSize kA4Portrait{6858000, 9906000};
constexpr SlideSize kStandardDoubled{18288000, 13716000};

// The source deck's slide and its appended copy, with their packages.
struct Joined {
  const PackageView& in;
  const PackageView& out;
  std::string from;  // the source slide part
  std::string to;    // its copy in the output
  PagePair pages;

  pugi::xml_document parse(const PackageView& view, const std::string& part) const {
    pugi::xml_document document;
    EXPECT_FALSE(part.empty());
    if (!part.empty()) {
      EXPECT_TRUE(document.load_string(view.content(part).c_str())) << part;
    }
    return document;
  }
};

// Every value of `attribute` on elements named `element` in `out` is that of
// `in` at the same place times `factor` (held to [low, high]), to a unit.
void expectScaledValues(const pugi::xml_node& in, const pugi::xml_node& out, const std::string& element,
                        const char* attribute, double factor, double low = -1e18, double high = 1e18) {
  std::vector<double> before;
  std::vector<double> after;
  for (const pugi::xml_node& node : elementsNamed(in, element))
    if (node.attribute(attribute)) before.push_back(node.attribute(attribute).as_double());
  for (const pugi::xml_node& node : elementsNamed(out, element))
    if (node.attribute(attribute)) after.push_back(node.attribute(attribute).as_double());
  ASSERT_FALSE(before.empty()) << "the fixture has no " << element << "@" << attribute;
  ASSERT_EQ(before.size(), after.size()) << element << "@" << attribute;
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(after[i], std::clamp(before[i] * factor, low, high), 1.0)
        << element << "@" << attribute << " " << i << " (source " << before[i] << ")";
  }
}

// ---- text sized by inheritance --------------------------------------------

// The size (hundredths of a point) a run is drawn at, found by walking what it
// inherits from as the format describes it: its own properties, its text
// body's list style, for a placeholder the matching placeholders of its
// layout and master and the master's text style, then the presentation's
// text defaults, then 18 pt.
class SizeResolver {
 public:
  SizeResolver(const PackageView& view, const std::string& slide) {
    load(slide_, view, slide);
    const std::string layout = view.related(slide, "slideLayout");
    load(layout_, view, layout);
    load(master_, view, view.related(layout, "slideMaster"));
    load(presentation_, view, view.presentation());
  }

  // The sizes of every run of the slide, in document order.
  std::vector<double> runSizes() const {
    std::vector<double> sizes;
    for (const pugi::xml_node& run : elementsNamed(slide_.document_element(), "r")) {
      if (localName(run.parent()) != "p") continue;
      sizes.push_back(sizeOf(run));
    }
    return sizes;
  }

 private:
  static void load(pugi::xml_document& document, const PackageView& view, const std::string& part) {
    ASSERT_FALSE(part.empty());
    ASSERT_TRUE(document.load_string(view.content(part).c_str())) << part;
  }

  static double levelSize(const pugi::xml_node& list, int level) {
    const pugi::xml_node properties =
        childNamed(childNamed(list, "lvl" + std::to_string(level) + "pPr"), "defRPr");
    return properties.attribute("sz") ? properties.attribute("sz").as_double() : 0;
  }

  static pugi::xml_node placeholderOf(const pugi::xml_node& shape) {
    for (pugi::xml_node properties = shape.first_child(); properties;
         properties = properties.next_sibling()) {
      if (localName(properties).rfind("nv", 0) == 0) return childNamed(childNamed(properties, "nvPr"), "ph");
    }
    return {};
  }

  static bool isTitle(const std::string& type) { return type == "title" || type == "ctrTitle"; }

  // The placeholder of `part` that `ph` inherits from: same index, else same
  // kind (title or body).
  static pugi::xml_node matching(const pugi::xml_document& part, const pugi::xml_node& ph) {
    const std::string type = ph.attribute("type").value();
    const std::string index = ph.attribute("idx").value();
    pugi::xml_node byKind;
    for (const pugi::xml_node& shape : elementsNamed(part.document_element(), "sp")) {
      const pugi::xml_node other = placeholderOf(shape);
      if (!other) continue;
      const std::string otherType = other.attribute("type").value();
      if (!index.empty() && index == other.attribute("idx").value()) return shape;
      if (!byKind && isTitle(type) == isTitle(otherType) && (isTitle(type) || otherType != "dt"))
        byKind = shape;
    }
    return byKind;
  }

  double sizeOf(const pugi::xml_node& run) const {
    if (const pugi::xml_attribute own = childNamed(run, "rPr").attribute("sz")) return own.as_double();
    const pugi::xml_node paragraph = run.parent();
    const int level = childNamed(paragraph, "pPr").attribute("lvl").as_int() + 1;
    const pugi::xml_node body = paragraph.parent();
    if (const double size = levelSize(childNamed(body, "lstStyle"), level); size > 0) return size;
    const pugi::xml_node ph = placeholderOf(body.parent());
    if (ph) {
      for (const pugi::xml_document* part : {&layout_, &master_}) {
        const pugi::xml_node shape = matching(*part, ph);
        if (const double size = levelSize(childNamed(childNamed(shape, "txBody"), "lstStyle"), level);
            size > 0)
          return size;
      }
      const std::string type = ph.attribute("type").value();
      const char* style = isTitle(type) ? "titleStyle"
                          : (type.empty() || type == "body" || type == "subTitle" || type == "obj")
                              ? "bodyStyle"
                              : "otherStyle";
      const pugi::xml_node styles = childNamed(master_.document_element(), "txStyles");
      if (const double size = levelSize(childNamed(styles, style), level); size > 0) return size;
    }
    const pugi::xml_node defaults = childNamed(presentation_.document_element(), "defaultTextStyle");
    if (const double size = levelSize(defaults, level); size > 0) return size;
    return 1800;
  }

  pugi::xml_document slide_;
  pugi::xml_document layout_;
  pugi::xml_document master_;
  pugi::xml_document presentation_;
};

void checkInheritedText(const Joined& joined) {
  const std::vector<double> before = SizeResolver(joined.in, joined.from).runSizes();
  const std::vector<double> after = SizeResolver(joined.out, joined.to).runSizes();
  ASSERT_EQ(before.size(), after.size());
  ASSERT_GE(before.size(), 5U);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(after[i], std::max(100.0, before[i] * joined.pages.factor()), 1.0)
        << "run " << i << " (source " << before[i] << ")";
  }
}

// A title sized by its layout, a body by its master, text boxes by the
// presentation's defaults at level 1 and by nothing at level 2, and table
// cells by the defaults again.
void inheritingText(DeckBuilder& deck, SlideSpec& slide, int defaultTextSize) {
  deckbuilder::DesignSpec design;
  design.layouts[1].titleSize = 3200;
  deck.setDefaultDesign(design);
  deck.setDefaultTextSize(defaultTextSize);
  slide.withLayout(1)
      .withPlainText("Sized by the presentation")
      .withPlainText("Sized by nothing", 1)
      .withTable({{{"Port", "Ships"}, {"North", "12"}}});
}

// ---- charts -----------------------------------------------------------------

void checkChart(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.in.related(joined.from, "chart"));
  const pugi::xml_document out = joined.parse(joined.out, joined.out.related(joined.to, "chart"));
  const double f = joined.pages.factor();
  for (const char* element : {"defRPr", "rPr"}) {
    // The chart space's own text properties come in the output only: the
    // base size the rest inherits, stated.
    std::vector<double> before;
    for (const auto& node : elementsNamed(in.document_element(), element))
      if (node.attribute("sz")) before.push_back(node.attribute("sz").as_double());
    std::vector<double> after;
    for (const auto& node : elementsNamed(out.document_element(), element))
      if (node.attribute("sz") && localName(node.parent().parent().parent().parent()) != "chartSpace")
        after.push_back(node.attribute("sz").as_double());
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size()) << element;
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i] * f, 1.0) << element << i;
  }
  const pugi::xml_node base =
      childNamed(childNamed(childNamed(childNamed(out.document_element(), "txPr"), "p"), "pPr"), "defRPr");
  EXPECT_NEAR(base.attribute("sz").as_double(), 1000 * f, 1.0) << "the chart's base text size";
  expectScaledValues(in.document_element(), out.document_element(), "ln", "w", f);
  std::vector<double> markers;
  for (const auto& size : elementsNamed(in.document_element(), "size"))
    markers.push_back(size.attribute("val").as_double());
  const auto outMarkers = elementsNamed(out.document_element(), "size");
  ASSERT_EQ(markers.size(), outMarkers.size());
  ASSERT_FALSE(markers.empty());
  for (std::size_t i = 0; i < markers.size(); ++i) {
    EXPECT_NEAR(outMarkers[i].attribute("val").as_double(), std::clamp(markers[i] * f, 2.0, 72.0), 0.5);
  }
}

void lineChart(DeckBuilder&, SlideSpec& slide) {
  deckbuilder::ChartSpec chart;
  chart.lines = true;
  chart.lineWidth = 38100;
  chart.markerSize = 9;
  chart.title = "Sales by region";
  chart.titleSize = 2400;
  chart.axisTextSize = 1400;
  chart.dataLabelSize = 1200;
  slide.withLayout(2).withChart(chart);
}

// The chart's style part carries text sizes and line widths of its own; its
// colour part has none and stays as it is.
void checkChartStyle(const Joined& joined) {
  const std::string inChart = joined.in.related(joined.from, "chart");
  const std::string outChart = joined.out.related(joined.to, "chart");
  const pugi::xml_document in = joined.parse(joined.in, joined.in.related(inChart, "chartStyle"));
  const pugi::xml_document out = joined.parse(joined.out, joined.out.related(outChart, "chartStyle"));
  const double f = joined.pages.factor();
  expectScaledValues(in.document_element(), out.document_element(), "defRPr", "sz", f);
  expectScaledValues(in.document_element(), out.document_element(), "ln", "w", f);
  std::string difference;
  EXPECT_TRUE(testsupport::sameXml(joined.in.content(joined.in.related(inChart, "chartColorStyle")),
                                   joined.out.content(joined.out.related(outChart, "chartColorStyle")),
                                   &difference))
      << difference;
}

void styledChart(DeckBuilder& deck, SlideSpec& slide) {
  lineChart(deck, slide);
  slide.chart->styleParts = true;
}

void checkChartEx(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.in.related(joined.from, "chartEx"));
  const pugi::xml_document out = joined.parse(joined.out, joined.out.related(joined.to, "chartEx"));
  const double f = joined.pages.factor();
  expectScaledValues(in.document_element(), out.document_element(), "defRPr", "sz", f);
  expectScaledValues(in.document_element(), out.document_element(), "ln", "w", f);
}

void newFormatChart(DeckBuilder&, SlideSpec& slide) {
  deckbuilder::ChartSpec chart;
  chart.newFormat = true;
  slide.withLayout(2).withChart(chart);
}

// ---- tiled fills, effects ---------------------------------------------------

void checkTile(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.from);
  const pugi::xml_document out = joined.parse(joined.out, joined.to);
  const double f = joined.pages.factor();
  for (const char* attribute : {"sx", "sy"})
    expectScaledValues(in.document_element(), out.document_element(), "tile", attribute, f);
  // The background fills the target page, margins included: its tiles,
  // aligned to the page's top left, start from the fitted slide's corner.
  const pugi::xml_node before = elementsNamed(in.document_element(), "tile").at(0);
  const pugi::xml_node after = elementsNamed(out.document_element(), "tile").at(0);
  const double marginX =
      (static_cast<double>(joined.pages.target.cx) - static_cast<double>(joined.pages.source.cx) * f) / 2;
  const double marginY =
      (static_cast<double>(joined.pages.target.cy) - static_cast<double>(joined.pages.source.cy) * f) / 2;
  EXPECT_NEAR(after.attribute("tx").as_double(), before.attribute("tx").as_double() * f + marginX, 2.0);
  EXPECT_NEAR(after.attribute("ty").as_double(), before.attribute("ty").as_double() * f + marginY, 2.0);
}

void tiledBackground(DeckBuilder&, SlideSpec& slide) {
  deckbuilder::Background tiles = deckbuilder::Background::tiledPicture(
      deckbuilder::PictureSpec::drawn(240, 180, deckbuilder::PictureSpec::Style::Rings));
  tiles.tileOffset = 190500;
  tiles.tileScale = 90000;
  slide.withBackground(tiles);
}

void checkEffects(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.from);
  const pugi::xml_document out = joined.parse(joined.out, joined.to);
  const double f = joined.pages.factor();
  struct Measured {
    const char* element;
    const char* attribute;
  };
  for (const Measured& m :
       {Measured{"outerShdw", "blurRad"}, Measured{"outerShdw", "dist"}, Measured{"glow", "rad"},
        Measured{"softEdge", "rad"}, Measured{"reflection", "blurRad"}, Measured{"reflection", "dist"},
        Measured{"bevelT", "w"}, Measured{"bevelT", "h"}, Measured{"bevelB", "w"}, Measured{"bevelB", "h"},
        Measured{"sp3d", "extrusionH"}, Measured{"sp3d", "contourW"}, Measured{"sp3d", "z"}}) {
    expectScaledValues(in.document_element(), out.document_element(), m.element, m.attribute, f);
  }
  // Angles, alphas and the reflection's fade are no sizes.
  for (const Measured& m : {Measured{"outerShdw", "dir"}, Measured{"reflection", "stA"},
                            Measured{"reflection", "endPos"}, Measured{"reflection", "sy"}}) {
    expectScaledValues(in.document_element(), out.document_element(), m.element, m.attribute, 1.0);
  }
}

void effectsShape(DeckBuilder&, SlideSpec& slide) { slide.withEffectsShape(); }

// ---- the theme's line and effect styles ---------------------------------------

std::string themeOfSlide(const PackageView& view, const std::string& slide) {
  return view.related(view.related(view.related(slide, "slideLayout"), "slideMaster"), "theme");
}

void checkThemeStyles(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, themeOfSlide(joined.in, joined.from));
  const pugi::xml_document out = joined.parse(joined.out, themeOfSlide(joined.out, joined.to));
  const double f = joined.pages.factor();
  expectScaledValues(in.document_element(), out.document_element(), "ln", "w", f);
  for (const char* attribute : {"blurRad", "dist"})
    expectScaledValues(in.document_element(), out.document_element(), "outerShdw", attribute, f);
  for (const char* attribute : {"w", "h"})
    expectScaledValues(in.document_element(), out.document_element(), "bevelT", attribute, f);
  expectScaledValues(in.document_element(), out.document_element(), "outerShdw", "dir", 1.0);
  // The target's own slide keeps its theme as it was: the fitted one is a copy.
  const std::string targetTheme = themeOfSlide(joined.out, joined.out.slides().front());
  ASSERT_NE(targetTheme, themeOfSlide(joined.out, joined.to));
  const pugi::xml_document own = joined.parse(joined.out, targetTheme);
  expectScaledValues(in.document_element(), own.document_element(), "ln", "w", 1.0);
}

void themeStyledShape(DeckBuilder& deck, SlideSpec& slide) {
  deckbuilder::DesignSpec design;
  design.name = "Shadowed";
  design.shadowEffectStyle = true;
  slide.onDesign(deck.addDesign(design)).themeStyledShape = true;
}

// ---- table styles -----------------------------------------------------------

// The definition of the table style the first table of `slide` names.
pugi::xml_node namedTableStyle(const Joined& joined, const PackageView& view, const std::string& slide,
                               pugi::xml_document& slideXml, pugi::xml_document& styles) {
  slideXml = joined.parse(view, slide);
  styles = joined.parse(view, view.related(view.presentation(), "tableStyles"));
  const auto ids = elementsNamed(slideXml.document_element(), "tableStyleId");
  EXPECT_EQ(ids.size(), 1U);
  if (ids.empty()) return {};
  for (const pugi::xml_node& style : elementsNamed(styles.document_element(), "tblStyle")) {
    if (std::string(style.attribute("styleId").value()) == ids[0].text().get()) return style;
  }
  ADD_FAILURE() << "no definition of " << ids[0].text().get();
  return {};
}

void checkTableStyle(const Joined& joined) {
  pugi::xml_document inSlide, inStyles, outSlide, outStyles;
  const pugi::xml_node before = namedTableStyle(joined, joined.in, joined.from, inSlide, inStyles);
  const pugi::xml_node after = namedTableStyle(joined, joined.out, joined.to, outSlide, outStyles);
  ASSERT_TRUE(before && after);
  expectScaledValues(before, after, "ln", "w", joined.pages.factor());
  // A copy of its own: the source's id may be another deck's unfitted style.
  EXPECT_STRNE(before.attribute("styleId").value(), after.attribute("styleId").value());
}

void borderedTable(DeckBuilder&, SlideSpec& slide) {
  deckbuilder::TableSpec table{{{"Port", "Ships"}, {"North", "12"}}};
  table.borderedStyle = true;
  slide.withLayout(2).withTable(table);
}

// ---- freeforms ---------------------------------------------------------------

// The points of a path without w and h, its arc radii and the geometry's
// plain guides are EMU and scale; the path with w and h keeps its own.
void checkFreeform(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.from);
  const pugi::xml_document out = joined.parse(joined.out, joined.to);
  const auto before = elementsNamed(in.document_element(), "path");
  const auto after = elementsNamed(out.document_element(), "path");
  ASSERT_EQ(before.size(), 2U);
  ASSERT_EQ(after.size(), 2U);
  const double f = joined.pages.factor();
  for (const char* attribute : {"x", "y"}) {
    std::vector<double> from, to;
    for (const auto& point : elementsNamed(before[0], "pt"))
      if (point.attribute(attribute).as_string()[0] != 'c')
        from.push_back(point.attribute(attribute).as_double());
    for (const auto& point : elementsNamed(after[0], "pt"))
      if (point.attribute(attribute).as_string()[0] != 'c')
        to.push_back(point.attribute(attribute).as_double());
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t i = 0; i < from.size(); ++i) EXPECT_NEAR(to[i], from[i] * f, 1.0) << attribute << i;
  }
  for (const char* attribute : {"wR", "hR"}) expectScaledValues(before[0], after[0], "arcTo", attribute, f);
  expectScaledValues(before[1], after[1], "pt", "x", 1.0);
  expectScaledValues(before[1], after[1], "pt", "y", 1.0);
  const auto guideIn = elementsNamed(in.document_element(), "gd");
  const auto guideOut = elementsNamed(out.document_element(), "gd");
  ASSERT_EQ(guideIn.size(), 1U);
  ASSERT_EQ(guideOut.size(), 1U);
  EXPECT_NEAR(std::stod(std::string(guideOut[0].attribute("fmla").value()).substr(4)),
              std::stod(std::string(guideIn[0].attribute("fmla").value()).substr(4)) * f, 1.0);
}

void freeform(DeckBuilder&, SlideSpec& slide) { slide.freeform = true; }

// ---- OLE objects --------------------------------------------------------------

// The object's picture is drawn in its own box: placed with the frame.
void checkOlePicture(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.from);
  const pugi::xml_document out = joined.parse(joined.out, joined.to);
  auto boxes = [](const pugi::xml_document& slide) {
    std::vector<pugi::xml_node> found;  // the frame's p:xfrm, then the picture's a:xfrm
    for (const auto& frame : elementsNamed(slide.document_element(), "graphicFrame")) {
      if (elementsNamed(frame, "oleObj").empty()) continue;
      found.push_back(childNamed(frame, "xfrm"));
      found.push_back(childNamed(childNamed(elementsNamed(frame, "pic").at(0), "spPr"), "xfrm"));
    }
    return found;
  };
  const auto before = boxes(in);
  const auto after = boxes(out);
  ASSERT_EQ(before.size(), 2U);
  ASSERT_EQ(after.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    for (const char* a : {"x", "y"})
      EXPECT_EQ(std::string(childNamed(after[i], "off").attribute(a).value()),
                childNamed(after[0], "off").attribute(a).value());
    for (const char* a : {"cx", "cy"}) {
      EXPECT_NEAR(childNamed(after[i], "ext").attribute(a).as_double(),
                  childNamed(before[i], "ext").attribute(a).as_double() * joined.pages.factor(), 1.0)
          << i << a;
    }
  }
}

void oleObject(DeckBuilder&, SlideSpec& slide) {
  slide.withLayout(2);
  slide.oleObject = deckbuilder::PictureSpec::drawn(160, 120, deckbuilder::PictureSpec::Style::Rings);
}

// ---- diagrams ---------------------------------------------------------------

void checkDiagram(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.in.related(joined.from, "diagramDrawing"));
  const pugi::xml_document out = joined.parse(joined.out, joined.out.related(joined.to, "diagramDrawing"));
  const double f = joined.pages.factor();
  // Positions are measured from the diagram's frame: they scale, unmoved.
  for (const char* attribute : {"x", "y"})
    expectScaledValues(in.document_element(), out.document_element(), "off", attribute, f);
  for (const char* attribute : {"cx", "cy"})
    expectScaledValues(in.document_element(), out.document_element(), "ext", attribute, f);
  expectScaledValues(in.document_element(), out.document_element(), "rPr", "sz", f);
  expectScaledValues(in.document_element(), out.document_element(), "ln", "w", f);
  for (const char* inset : {"lIns", "tIns", "rIns", "bIns"})
    expectScaledValues(in.document_element(), out.document_element(), "bodyPr", inset, f);
  // What the diagram says is left alone.
  std::string difference;
  EXPECT_TRUE(testsupport::sameXml(joined.in.content(joined.in.related(joined.from, "diagramData")),
                                   joined.out.content(joined.out.related(joined.to, "diagramData")),
                                   &difference))
      << difference;
}

void diagram(DeckBuilder&, SlideSpec& slide) { slide.withLayout(2).withDiagram(); }

// ---- motion paths -----------------------------------------------------------

std::vector<double> pathNumbers(const std::string& path) {
  static const std::regex number("-?[0-9]*\\.?[0-9]+(E-?[0-9]+)?");
  std::vector<double> numbers;
  for (auto it = std::sregex_iterator(path.begin(), path.end(), number); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::stod(it->str()));
  return numbers;
}

void checkMotion(const Joined& joined) {
  const pugi::xml_document in = joined.parse(joined.in, joined.from);
  const pugi::xml_document out = joined.parse(joined.out, joined.to);
  const auto before = elementsNamed(in.document_element(), "animMotion");
  const auto after = elementsNamed(out.document_element(), "animMotion");
  ASSERT_EQ(before.size(), 1U);
  ASSERT_EQ(after.size(), 1U);
  const std::vector<double> from = pathNumbers(before[0].attribute("path").value());
  const std::vector<double> to = pathNumbers(after[0].attribute("path").value());
  ASSERT_EQ(from.size(), to.size()) << after[0].attribute("path").value();
  // On the target page the shape travels its source distance times the factor.
  for (std::size_t i = 0; i < from.size(); ++i) {
    const bool x = i % 2 == 0;
    const double sourcePage = static_cast<double>(x ? joined.pages.source.cx : joined.pages.source.cy);
    const double targetPage = static_cast<double>(x ? joined.pages.target.cx : joined.pages.target.cy);
    EXPECT_NEAR(to[i] * targetPage, from[i] * sourcePage * joined.pages.factor(), 20.0) << "value " << i;
  }
  const pugi::xml_node centreBefore = childNamed(before[0], "rCtr");
  const pugi::xml_node centreAfter = childNamed(after[0], "rCtr");
  EXPECT_NEAR(centreAfter.attribute("x").as_double(),
              centreBefore.attribute("x").as_double() * joined.pages.horizontalShare(), 1.0);
  EXPECT_NEAR(centreAfter.attribute("y").as_double(),
              centreBefore.attribute("y").as_double() * joined.pages.verticalShare(), 1.0);
  EXPECT_STREQ(after[0].attribute("ptsTypes").value(), before[0].attribute("ptsTypes").value());
}

void motionPath(DeckBuilder&, SlideSpec& slide) {
  slide.withMotionPath("M 0 0 L 0.25 0.125 L 0.5 -0.0625 E");
}

// ---- the table ----------------------------------------------------------------

struct ContentCase {
  const char* name;
  std::function<void(DeckBuilder&, SlideSpec&)> make;
  std::function<void(const Joined&)> check;
};

const std::vector<ContentCase>& contentCases() {
  static const std::vector<ContentCase> cases = {
      // The target's text defaults are the builder's: equal to this source's...
      {"TextSizedByInheritance", [](DeckBuilder& d, SlideSpec& s) { inheritingText(d, s, 1800); },
       checkInheritedText},
      // ... and different from this one's.
      {"TextSizedByOtherDefaults", [](DeckBuilder& d, SlideSpec& s) { inheritingText(d, s, 2800); },
       checkInheritedText},
      {"Chart", lineChart, checkChart},
      {"TiledBackground", tiledBackground, checkTile},
      {"Effects", effectsShape, checkEffects},
      {"Diagram", diagram, checkDiagram},
      {"MotionPath", motionPath, checkMotion},
      {"ThemeStyles", themeStyledShape, checkThemeStyles},
      {"TableStyleBorders", borderedTable, checkTableStyle},
      {"ChartStyleParts", styledChart, checkChartStyle},
      {"NewFormatChart", newFormatChart, checkChartEx},
      {"Freeform", freeform, checkFreeform},
      {"OlePicture", oleObject, checkOlePicture},
  };
  return cases;
}

// A deck of one plain slide of the given size, saved at path: the deck the
// fitted slides join behind.
std::string oneSlideDeck(const SlideSize& size, const std::string& path) {
  DeckBuilder deck("Target");
  deck.setSlideSize(size);
  deck.addSlide(SlideSpec());
  deck.save(path);
  return path;
}

const std::vector<PagePair>& pagePairs() {
  // Factors 0.75, 0.75, 0.69 and 2; 4:3 into the wider 16:9 page keeps its
  // size and moves only, which the slide size tests cover.
  static const std::vector<PagePair> pairs = {{"StandardIntoWide", kStandard, kWideTen},
                                              {"WideIntoStandard", kWide, kStandard},
                                              {"PortraitIntoWide", kA4Portrait, kWide},
                                              {"DoubledSize", kStandard, kStandardDoubled}};
  return pairs;
}

class FittedContentTest : public EngineTest,
                          public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};

TEST_P(FittedContentTest, SizesLandScaledByTheSlidesFactor) {
  const PagePair& pages = pagePairs()[std::get<0>(GetParam())];
  const ContentCase& content = contentCases()[std::get<1>(GetParam())];
  const std::string targetPath = oneSlideDeck(pages.target, temp_.file("target.pptx"));

  DeckBuilder sourceDeck("Source");
  sourceDeck.setSlideSize(pages.source);
  SlideSpec slide;
  content.make(sourceDeck, slide);
  sourceDeck.addSlide(slide);
  const std::string sourcePath = temp_.file("source.pptx");
  sourceDeck.save(sourcePath);

  // The fixture itself is valid, so that no fault of the output hides behind one of its input.
  for (const std::string& error : testsupport::schemaErrors(sourcePath)) ADD_FAILURE() << "source: " << error;

  const std::string output = appendDecksAsTheJoin(*app_, targetPath, {sourcePath}, temp_.file("joined.pptx"));
  expectNoNewProblems(output, {sourcePath, targetPath});
  const PackageView in(sourcePath);
  const PackageView out(output);
  ASSERT_EQ(out.slides().size(), 2U);
  content.check(Joined{in, out, in.slides().front(), out.slides().back(), pages});
}

INSTANTIATE_TEST_SUITE_P(Fitted, FittedContentTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 4),
                                            ::testing::Range<std::size_t>(0, contentCases().size())),
                         [](const auto& param) {
                           return std::string(pagePairs()[std::get<0>(param.param)].name) +
                                  contentCases()[std::get<1>(param.param)].name;
                         });

class FittedGuidesTest : public EngineTest, public ::testing::WithParamInterface<std::size_t> {};

// The drawing guides of a fitted master (eighths of a point from the page's
// top or left) move with what they line up, into the centred region; the
// target's own master keeps none of them.
TEST_P(FittedGuidesTest, MasterGuidesMoveWithTheFittedDesign) {
  const PagePair& pages = pagePairs()[GetParam()];
  const std::string targetPath = oneSlideDeck(pages.target, temp_.file("target.pptx"));

  DeckBuilder sourceDeck("Source");
  sourceDeck.setSlideSize(pages.source);
  sourceDeck.addSlide(SlideSpec());
  std::vector<testsupport::PackageEntry> entries;
  for (auto& part : sourceDeck.parts()) {
    if (part.name == "ppt/slideMasters/slideMaster1.xml") {
      const auto end = part.bytes.rfind("</p:sldMaster>");
      ASSERT_NE(end, std::string::npos);
      part.bytes.insert(
          end,
          "<p:extLst><p:ext uri=\"{27BBF7A9-308A-43DC-89C8-2F10F3537804}\"><p15:sldGuideLst "
          "xmlns:p15=\"http://schemas.microsoft.com/office/powerpoint/2012/main\"><p15:guide id=\"1\" "
          "orient=\"horz\" pos=\"1080\"/><p15:guide id=\"2\" pos=\"2880\"/></p15:sldGuideLst></p:ext>"
          "</p:extLst>");
    }
    entries.push_back({part.name, part.bytes});
  }
  const std::string sourcePath = temp_.file("source.pptx");
  testsupport::writeZip(sourcePath, entries);

  const std::string output = appendDecksAsTheJoin(*app_, targetPath, {sourcePath}, temp_.file("joined.pptx"));
  expectNoNewProblems(output, {sourcePath, targetPath});
  const PackageView out(output);
  const std::string master = out.related(out.related(out.slides().back(), "slideLayout"), "slideMaster");
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(out.content(master).c_str()));
  const auto guides = elementsNamed(xml.document_element(), "guide");
  ASSERT_EQ(guides.size(), 2U);
  const double f = pages.factor();
  constexpr double kEighth = 12700.0 / 8;
  const double top = (static_cast<double>(pages.target.cy) - static_cast<double>(pages.source.cy) * f) / 2;
  const double left = (static_cast<double>(pages.target.cx) - static_cast<double>(pages.source.cx) * f) / 2;
  EXPECT_NEAR(guides[0].attribute("pos").as_double(), (1080 * kEighth * f + top) / kEighth, 1.0);
  EXPECT_NEAR(guides[1].attribute("pos").as_double(), (2880 * kEighth * f + left) / kEighth, 1.0);
  const std::string own = out.related(out.related(out.slides().front(), "slideLayout"), "slideMaster");
  ASSERT_NE(own, master);
  EXPECT_EQ(out.content(own).find("guide"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Fitted, FittedGuidesTest, ::testing::Range<std::size_t>(0, 4),
                         [](const auto& param) { return std::string(pagePairs()[param.param].name); });

// A landscape notes page joined behind portrait notes is fitted to the
// portrait page as a slide is: what it places itself scales into the centred
// region (its slide's page size is the same, so the slide is not fitted).
TEST_F(EngineTest, ALandscapeNotesPageIsFittedToTheTargetsNotesSize) {
  DeckBuilder targetDeck("Target");
  targetDeck.addSlide(SlideSpec().withNotes("Portrait notes"));
  const std::string targetPath = temp_.file("target.pptx");
  targetDeck.save(targetPath);
  DeckBuilder sourceDeck("Source");
  sourceDeck.addSlide(SlideSpec().withNotes("Landscape notes"));
  std::vector<testsupport::PackageEntry> entries;
  for (auto& part : sourceDeck.parts()) {
    std::string& bytes = part.bytes;
    if (part.name == "ppt/presentation.xml") {
      const auto at = bytes.find("<p:notesSz");
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, bytes.find("/>", at) + 2 - at, "<p:notesSz cx=\"9144000\" cy=\"6858000\"/>");
    } else if (part.name == "ppt/notesSlides/notesSlide1.xml") {
      const auto end = bytes.find("</p:spTree>");
      ASSERT_NE(end, std::string::npos);
      bytes.insert(
          end,
          "<p:sp><p:nvSpPr><p:cNvPr id=\"90\" name=\"Placed\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
          "<p:spPr><a:xfrm><a:off x=\"914400\" y=\"457200\"/><a:ext cx=\"7315200\" cy=\"1828800\"/></a:xfrm>"
          "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p>"
          "<a:r><a:rPr lang=\"en-GB\" sz=\"2400\"/><a:t>Placed</a:t></a:r></a:p></p:txBody></p:sp>");
    }
    entries.push_back({part.name, bytes});
  }
  const std::string sourcePath = temp_.file("source.pptx");
  testsupport::writeZip(sourcePath, entries);
  const std::string output = appendDecksAsTheJoin(*app_, targetPath, {sourcePath}, temp_.file("joined.pptx"));
  expectNoNewProblems(output, {sourcePath, targetPath});
  const PackageView out(output);
  const std::string notes = out.related(out.slides().back(), "notesSlide");
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(out.content(notes).c_str()));
  pugi::xml_node placed;
  for (const auto& shape : elementsNamed(xml.document_element(), "sp")) {
    if (std::string(elementsNamed(shape, "cNvPr").at(0).attribute("name").value()) == "Placed")
      placed = shape;
  }
  ASSERT_TRUE(placed);
  const double f = 0.75;  // 10 x 7.5 in into 7.5 x 10 in
  const double top = (9144000 - 6858000 * f) / 2;
  const pugi::xml_node offset = elementsNamed(placed, "off").at(0);
  const pugi::xml_node extent = elementsNamed(placed, "ext").at(0);
  EXPECT_NEAR(offset.attribute("x").as_double(), 914400 * f, 1.0);
  EXPECT_NEAR(offset.attribute("y").as_double(), 457200 * f + top, 1.0);
  EXPECT_NEAR(extent.attribute("cx").as_double(), 7315200 * f, 1.0);
  EXPECT_NEAR(extent.attribute("cy").as_double(), 1828800 * f, 1.0);
  EXPECT_NEAR(elementsNamed(placed, "rPr").at(0).attribute("sz").as_double(), 2400 * f, 1.0);
}

class FittedContentRenderTest : public EngineTest, public ::testing::WithParamInterface<std::size_t> {};

// LibreOffice draws every appended slide as it draws its source, shrunk or
// grown into the centred region of the target page: one source deck with a
// slide of each kind of content (the text case with defaults other than the
// target's), joined behind a deck of the other page size.
TEST_P(FittedContentRenderTest, AppendedSlidesRenderAsTheirSourcesInTheCentredRegion) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  const PagePair& pages = pagePairs()[GetParam()];
  const std::string targetPath = oneSlideDeck(pages.target, temp_.file("target.pptx"));

  DeckBuilder sourceDeck("Source");
  sourceDeck.setSlideSize(pages.source);
  std::vector<std::string> kinds;
  for (std::size_t i = 1; i < contentCases().size(); ++i) {
    // LibreOffice moves tiles by their offset times the tile's scale, where
    // the format moves them by the offset: a fitted tiled background, moved
    // by the margin or scaled, is drawn out of phase with its source there.
    // Its values are checked above.
    if (std::string(contentCases()[i].name) == "TiledBackground") continue;
    SlideSpec slide;
    contentCases()[i].make(sourceDeck, slide);
    sourceDeck.addSlide(slide);
    kinds.emplace_back(contentCases()[i].name);
  }
  const std::string sourcePath = temp_.file("source.pptx");
  sourceDeck.save(sourcePath);
  const std::string output = appendDecksAsTheJoin(*app_, targetPath, {sourcePath}, temp_.file("joined.pptx"));

  const std::filesystem::path pdfs = temp_.path() / "pdf";
  ASSERT_TRUE(testsupport::convertWithLibreOffice({sourcePath, output}, "pdf", pdfs));
  constexpr int kPageWidth = 960;
  const int pageHeight = static_cast<int>(
      std::lround(kPageWidth * static_cast<double>(pages.target.cy) / static_cast<double>(pages.target.cx)));
  const double pixels = kPageWidth / static_cast<double>(pages.target.cx);
  const int width =
      static_cast<int>(std::lround(static_cast<double>(pages.source.cx) * pages.factor() * pixels));
  const int height =
      static_cast<int>(std::lround(static_cast<double>(pages.source.cy) * pages.factor() * pixels));
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i]);
    const int number = static_cast<int>(i) + 1;
    const testsupport::Raster page =
        testsupport::renderPdfPage(pdfs / "joined.pdf", number + 1, kPageWidth, pageHeight, pdfs);
    const testsupport::Raster original =
        testsupport::renderPdfPage(pdfs / "source.pdf", number, width, height, pdfs);
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(original.empty());
    EXPECT_LT(
        testsupport::meanDifference(page, (kPageWidth - width) / 2, (pageHeight - height) / 2, original),
        6.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Fitted, FittedContentRenderTest, ::testing::Range<std::size_t>(0, 4),
                         [](const auto& param) { return std::string(pagePairs()[param.param].name); });

}  // namespace
}  // namespace deckweld::engine::testing

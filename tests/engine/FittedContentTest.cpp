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
  };
  return cases;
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
  DeckBuilder targetDeck("Target");
  targetDeck.setSlideSize(pages.target);
  targetDeck.addSlide(SlideSpec());
  const std::string targetPath = temp_.file("target.pptx");
  targetDeck.save(targetPath);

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
                                            ::testing::Range<std::size_t>(0, 7)),
                         [](const auto& param) {
                           return std::string(pagePairs()[std::get<0>(param.param)].name) +
                                  contentCases()[std::get<1>(param.param)].name;
                         });

class FittedContentRenderTest : public EngineTest, public ::testing::WithParamInterface<std::size_t> {};

// LibreOffice draws every appended slide as it draws its source, shrunk or
// grown into the centred region of the target page: one source deck with a
// slide of each kind of content (the text case with defaults other than the
// target's), joined behind a deck of the other page size.
TEST_P(FittedContentRenderTest, AppendedSlidesRenderAsTheirSourcesInTheCentredRegion) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  const PagePair& pages = pagePairs()[GetParam()];
  DeckBuilder targetDeck("Target");
  targetDeck.setSlideSize(pages.target);
  targetDeck.addSlide(SlideSpec());
  const std::string targetPath = temp_.file("target.pptx");
  targetDeck.save(targetPath);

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

// Slides of another size pasted into a deck: fitted uniformly (the smaller of
// the two ratios) and centred, with a design fitted the same way, notes pages
// left at their own size, and the rendering of the fitted slide that of its
// source shrunk or grown into the centred region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

using deckbuilder::SlideSize;
using testsupport::PackageView;

constexpr SlideSize kWide{12192000, 6858000};
constexpr SlideSize kStandard{9144000, 6858000};
constexpr SlideSize kA4Portrait{6858000, 9906000};

struct Frame {
  double x = 0;
  double y = 0;
  double cx = 0;
  double cy = 0;
};

struct Fit {
  double factor = 1;
  double left = 0;
  double top = 0;
  Frame apply(const Frame& f) const {
    return {f.x * factor + left, f.y * factor + top, f.cx * factor, f.cy * factor};
  }
};

Fit fitOf(const SlideSize& source, const SlideSize& target) {
  Fit fit;
  fit.factor = std::min(static_cast<double>(target.cx) / static_cast<double>(source.cx),
                        static_cast<double>(target.cy) / static_cast<double>(source.cy));
  fit.left = (static_cast<double>(target.cx) - static_cast<double>(source.cx) * fit.factor) / 2;
  fit.top = (static_cast<double>(target.cy) - static_cast<double>(source.cy) * fit.factor) / 2;
  return fit;
}

void collectFrames(const pugi::xml_node& tree, std::vector<Frame>& out) {
  for (pugi::xml_node shape = tree.first_child(); shape; shape = shape.next_sibling()) {
    if (shape.type() != pugi::node_element) continue;
    const std::string name(localName(shape));
    if (name == "AlternateContent") {
      for (pugi::xml_node branch = shape.first_child(); branch; branch = branch.next_sibling()) {
        collectFrames(branch, out);
      }
      continue;
    }
    if (name == "nvGrpSpPr" || name == "grpSpPr" || name == "extLst") continue;  // the tree's own
    pugi::xml_node xfrm = childNamed(shape, "xfrm");
    if (!xfrm) xfrm = childNamed(childNamed(shape, "spPr"), "xfrm");
    if (!xfrm && name == "grpSp") xfrm = childNamed(childNamed(shape, "grpSpPr"), "xfrm");
    if (!xfrm) continue;
    const pugi::xml_node off = childNamed(xfrm, "off");
    const pugi::xml_node ext = childNamed(xfrm, "ext");
    out.push_back({off.attribute("x").as_double(), off.attribute("y").as_double(),
                   ext.attribute("cx").as_double(), ext.attribute("cy").as_double()});
  }
}

// The frames of the top-level shapes of a slide, layout or master, in order.
// Text boxes of a deck whose text defaults differ from the target's carry
// them in their list styles; those are left out where the decks differ so.
std::string withoutListStyles(const std::string& xml) {
  static const std::regex lists("<a:lstStyle>[\\s\\S]*?</a:lstStyle>");
  return std::regex_replace(xml, lists, "<a:lstStyle/>");
}

std::vector<Frame> topLevelFrames(const std::string& xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str()));
  std::vector<Frame> frames;
  collectFrames(childNamed(childNamed(document.document_element(), "cSld"), "spTree"), frames);
  return frames;
}

// The values of one attribute on every element of a local name, in document order.
std::vector<double> attributeValues(const std::string& xml, const std::string& element,
                                    const char* attribute) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str()));
  std::vector<double> values;
  for (const pugi::xpath_node& found : document.select_nodes("//*")) {
    const pugi::xml_node node = found.node();
    if (localName(node) == element && node.attribute(attribute))
      values.push_back(node.attribute(attribute).as_double());
  }
  return values;
}

void expectFitted(const std::string& sourceXml, const std::string& outputXml, const Fit& fit,
                  const SlideSize& page, bool insidePage, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<Frame> before = topLevelFrames(sourceXml);
  const std::vector<Frame> after = topLevelFrames(outputXml);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Frame expected = fit.apply(before[i]);
    EXPECT_NEAR(after[i].x, expected.x, 2) << "shape " << i;
    EXPECT_NEAR(after[i].y, expected.y, 2) << "shape " << i;
    EXPECT_NEAR(after[i].cx, expected.cx, 2) << "shape " << i;
    EXPECT_NEAR(after[i].cy, expected.cy, 2) << "shape " << i;
    if (insidePage) {
      EXPECT_GE(after[i].x, -1) << "shape " << i;
      EXPECT_GE(after[i].y, -1) << "shape " << i;
      EXPECT_LE(after[i].x + after[i].cx, static_cast<double>(page.cx) + 1) << "shape " << i;
      EXPECT_LE(after[i].y + after[i].cy, static_cast<double>(page.cy) + 1) << "shape " << i;
    }
  }
  struct Scaled {
    const char* element;
    const char* attribute;
  };
  for (const Scaled& scaled : {Scaled{"rPr", "sz"}, Scaled{"defRPr", "sz"}, Scaled{"spcPts", "val"},
                               Scaled{"gridCol", "w"}, Scaled{"tr", "h"}, Scaled{"ln", "w"}}) {
    const auto from = attributeValues(sourceXml, scaled.element, scaled.attribute);
    const auto to = attributeValues(outputXml, scaled.element, scaled.attribute);
    const auto expected = [&](std::size_t i) {
      return std::max(scaled.attribute == std::string("sz") ? 100.0 : 0.0, from[i] * fit.factor);
    };
    if (scaled.element == std::string("defRPr")) {
      // Fitted parts also state the sizes their text inherited from its
      // presentation's defaults (more list-style levels than the source
      // has): every size the source states is there, scaled, in order.
      std::size_t j = 0;
      for (std::size_t i = 0; i < from.size(); ++i) {
        while (j < to.size() && std::abs(to[j] - expected(i)) > 1) ++j;
        EXPECT_LT(j, to.size()) << scaled.element << "@" << scaled.attribute << " " << i << " ("
                                << expected(i) << ") is missing";
        if (j < to.size()) ++j;
      }
      continue;
    }
    ASSERT_EQ(from.size(), to.size()) << scaled.element << "@" << scaled.attribute;
    for (std::size_t i = 0; i < from.size(); ++i) {
      EXPECT_NEAR(to[i], expected(i), 1) << scaled.element << "@" << scaled.attribute << " " << i;
    }
  }
}

class SlideSizeTest : public EngineTest {
 protected:
  std::string build(const deckbuilder::DeckBuilder& deck) {
    const std::string path = temp_.file(deck.deckName() + ".pptx");
    deck.save(path);
    return path;
  }

  // Appends the decks behind `targetPath` as the join does (the output saved
  // and opened again for every input); returns the output.
  std::string join(const std::string& targetPath, const std::vector<std::string>& decks) {
    return appendDecksAsTheJoin(*app_, targetPath, decks, temp_.file("joined.pptx"));
  }

  // Every appended slide, its layout and its master against their sources.
  static void expectAppendedFitted(const std::string& output, std::size_t firstAppended,
                                   const std::vector<std::pair<std::string, SlideSize>>& sources,
                                   const SlideSize& page, bool insidePage) {
    const PackageView out(output);
    const std::vector<std::string> outputSlides = out.slides();
    std::size_t next = firstAppended;
    for (const auto& [path, size] : sources) {
      const PackageView in(path);
      const Fit fit = fitOf(size, page);
      for (const std::string& from : in.slides()) {
        ASSERT_LT(next, outputSlides.size());
        const std::string& to = outputSlides[next++];
        const std::string what = path + " " + from + " -> " + to;
        expectFitted(insidePage ? in.content(from) : withoutListStyles(in.content(from)),
                     insidePage ? out.content(to) : withoutListStyles(out.content(to)), fit, page, insidePage,
                     what);
        const std::string fromLayout = in.related(from, "slideLayout");
        const std::string toLayout = out.related(to, "slideLayout");
        // The layout's and master's text boxes carry their deck's text
        // defaults as the slide's do.
        auto comparable = [&](const std::string& xml) { return insidePage ? xml : withoutListStyles(xml); };
        expectFitted(comparable(in.content(fromLayout)), comparable(out.content(toLayout)), fit, page,
                     insidePage, what + " (layout)");
        expectFitted(comparable(in.content(in.related(fromLayout, "slideMaster"))),
                     comparable(out.content(out.related(toLayout, "slideMaster"))), fit, page, insidePage,
                     what + " (master)");
        const std::string notes = in.related(from, "notesSlide");
        if (!notes.empty()) {
          std::string difference;
          EXPECT_TRUE(testsupport::sameXml(in.content(notes), out.content(out.related(to, "notesSlide")),
                                           &difference))
              << what << ": the notes page changed: " << difference;
        }
      }
    }
    EXPECT_EQ(next, outputSlides.size());
  }

  static int masterCount(const std::string& output) {
    const PackageView out(output);
    int masters = 0;
    for (const auto& rel : out.rels(out.presentation())) masters += rel.type.ends_with("/slideMaster");
    return masters;
  }
};

struct SizeCase {
  const char* name;
  SlideSize target;
  std::vector<SlideSize> sources;
};

class FixtureSizesTest : public SlideSizeTest, public ::testing::WithParamInterface<SizeCase> {};

// Decks of three sizes behind one another: every shape of every appended
// slide, layout and master lands where its source put it, fitted and
// centred, inside the page; text, spacing, lines and table grids shrink or
// grow alike; notes pages stay as they were; and a design fitted once is
// stored once however often its deck comes again.
TEST_P(FixtureSizesTest, AppendedSlidesAreFittedAndCentred) {
  const SizeCase& sizes = GetParam();
  deckbuilder::DeckBuilder targetDeck("Target");
  targetDeck.setSlideSize(sizes.target);
  targetDeck.addSlide(deckbuilder::SlideSpec());
  const std::string targetPath = build(targetDeck);

  std::vector<std::pair<std::string, SlideSize>> sources;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < sizes.sources.size(); ++i) {
    deckbuilder::DeckBuilder deck("Source" + std::to_string(i));
    deck.setSlideSize(sizes.sources[i]);
    deck.addSlide(deckbuilder::SlideSpec().withNotes("Notes of the first slide"));
    deck.addSlide(deckbuilder::SlideSpec()
                      .withLayout(1)
                      .withPicture(deckbuilder::PictureSpec::drawn(80, 60))
                      .withTable({{{"Port", "Ships"}, {"North", "12"}}}));
    deck.addSlide(deckbuilder::SlideSpec().withLayout(2).withChart());
    sources.emplace_back(build(deck), sizes.sources[i]);
    paths.push_back(sources.back().first);
  }
  const std::string output = join(targetPath, paths);
  std::vector<std::string> inputs = paths;
  inputs.push_back(targetPath);
  expectNoNewProblems(output, inputs);
  expectAppendedFitted(output, 1, sources, sizes.target, true);

  // The first deck again: its fitted design is found, not copied again.
  const int masters = masterCount(output);
  const std::string again = join(output, {paths.front()});
  EXPECT_EQ(masterCount(again), masters);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FixtureSizesTest,
                         ::testing::Values(SizeCase{"WideTarget", kWide, {kStandard, kA4Portrait, kWide}},
                                           SizeCase{"StandardTarget", kStandard, {kWide, kA4Portrait}},
                                           SizeCase{"PortraitTarget", kA4Portrait, {kWide, kStandard}}),
                         [](const auto& param) { return std::string(param.param.name); });

// LibreOffice draws each fitted slide as it draws its source, shrunk or
// grown into the centred region; the slide's background fills the page.
TEST_F(SlideSizeTest, FittedSlidesRenderAsTheirSourcesInTheCentredRegion) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  deckbuilder::DeckBuilder targetDeck("Target");
  targetDeck.setSlideSize(kWide);
  targetDeck.addSlide(deckbuilder::SlideSpec());
  const std::string targetPath = build(targetDeck);
  struct Source {
    const char* name;
    SlideSize size;
    std::uint32_t background;
  };
  const std::vector<Source> sources = {{"Standard", kStandard, 0xE8F0D8},
                                       {"Portrait", kA4Portrait, 0xF8E0D0}};
  std::vector<std::string> paths;
  for (const Source& source : sources) {
    deckbuilder::DeckBuilder deck(source.name);
    deck.setSlideSize(source.size);
    deck.addSlide(
        deckbuilder::SlideSpec()
            .withBackground(deckbuilder::Background::solid(deckbuilder::Colour::rgbValue(source.background)))
            .withPicture(deckbuilder::PictureSpec::drawn(120, 90, deckbuilder::PictureSpec::Style::Rings)));
    paths.push_back(build(deck));
  }
  const std::string output = join(targetPath, paths);
  const std::filesystem::path pdfs = temp_.path() / "pdf";
  std::vector<std::string> all = paths;
  all.push_back(output);
  ASSERT_TRUE(testsupport::convertWithLibreOffice(all, "pdf", pdfs));

  constexpr int kPageWidth = 960;
  constexpr int kPageHeight = 540;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].name);
    const Fit fit = fitOf(sources[i].size, kWide);
    const double pixels = kPageWidth / static_cast<double>(kWide.cx);
    const int width =
        static_cast<int>(std::lround(static_cast<double>(sources[i].size.cx) * fit.factor * pixels));
    const int height =
        static_cast<int>(std::lround(static_cast<double>(sources[i].size.cy) * fit.factor * pixels));
    const testsupport::Raster page = testsupport::renderPdfPage(pdfs / "joined.pdf", static_cast<int>(i) + 2,
                                                                kPageWidth, kPageHeight, pdfs);
    const testsupport::Raster original = testsupport::renderPdfPage(
        pdfs / (std::filesystem::path(paths[i]).stem().string() + ".pdf"), 1, width, height, pdfs);
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(original.empty());
    const int left = (kPageWidth - width) / 2;
    const int top = (kPageHeight - height) / 2;
    const double centred = testsupport::meanDifference(page, left, top, original);
    EXPECT_LT(centred, 6.0);
    // Against the region at the page's left edge the same picture differs
    // clearly, so the comparison tells a misplaced slide apart.
    if (left > 8) {
      EXPECT_GT(testsupport::meanDifference(page, 0, top, original), centred + 3.0);
    }
    // The background fills the page, margins included.
    const unsigned char* corner = page.pixels.data();
    EXPECT_NEAR(corner[0], (sources[i].background >> 16) & 0xFF, 3);
    EXPECT_NEAR(corner[1], (sources[i].background >> 8) & 0xFF, 3);
    EXPECT_NEAR(corner[2], sources[i].background & 0xFF, 3);
  }
}

struct CorpusCase {
  const char* deck;
};

class CorpusSizesTest : public SlideSizeTest, public ::testing::WithParamInterface<CorpusCase> {};

// Real decks of other sizes (4:3, A4-like, 16:9 of 9144000 x 5143500) behind
// a deck of another size are fitted the same way.
TEST_P(CorpusSizesTest, RealDecksBehindADeckOfAnotherSizeAreFitted) {
  DECKWELD_REQUIRE_CORPUS();
  const std::string deckPath = (corpusDir() / "pptx" / GetParam().deck).string();
  if (!std::filesystem::exists(deckPath)) GTEST_SKIP() << "no " << deckPath;
  SlideSize size;
  {
    auto deck = open(deckPath);
    deck->close();
    pugi::xml_document presentation;
    const PackageView in(deckPath);
    ASSERT_TRUE(presentation.load_string(in.content(in.presentation()).c_str()));
    const pugi::xml_node sldSz = childNamed(presentation.document_element(), "sldSz");
    size = {sldSz.attribute("cx").as_llong(), sldSz.attribute("cy").as_llong()};
  }
  // A target of the other shape: portrait behind landscape and the reverse.
  const SlideSize page = size.cx > size.cy ? (size.cx * 3 == size.cy * 4 ? kWide : kStandard) : kWide;
  deckbuilder::DeckBuilder targetDeck("Target");
  targetDeck.setSlideSize(page);
  targetDeck.addSlide(deckbuilder::SlideSpec());
  const std::string targetPath = build(targetDeck);
  const std::string output = join(targetPath, {deckPath});
  expectNoNewProblems(output, {deckPath, targetPath});
  // Real decks place shapes off their own page at times: only the fit is checked.
  expectAppendedFitted(output, 1, {{deckPath, size}}, page, false);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSizesTest,
                         ::testing::Values(CorpusCase{"typical.pptx"},
                                           CorpusCase{"ececapstonespring2012.pptx"}, CorpusCase{"014.pptx"}),
                         [](const auto& param) {
                           std::string name = param.param.deck;
                           name = name.substr(0, name.find('.'));
                           return name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))
                                      ? "deck" + name
                                      : name;
                         });

}  // namespace
}  // namespace deckweld::engine::testing

// What each appended deck keeps of its own in a join, however many decks
// share names with it and however often it is listed: the custom shows its
// links play, its sections, the faces of its embedded fonts, room for its
// slide ids, and the text defaults of its masters, layouts and tables. Each
// case joins decks the deck builder makes, as the join does (the output saved
// and opened again for every input), and checks the output against the schemas.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using deckbuilder::DeckBuilder;
using deckbuilder::SlideSpec;
using testsupport::PackageView;

pugi::xml_document parsed(const std::string& xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str()));
  return document;
}

class EachDeckKeepsItsOwnTest : public EngineTest {
 protected:
  std::string save(const DeckBuilder& deck) {
    const std::string path = temp_.file(deck.deckName() + ".pptx");
    deck.save(path);
    return path;
  }

  std::string join(const std::string& target, const std::vector<std::string>& decks) {
    const std::string output = appendDecksAsTheJoin(*app_, target, decks, temp_.file("joined.pptx"));
    std::vector<std::string> inputs = decks;
    inputs.push_back(target);
    expectNoNewProblems(output, inputs);
    return output;
  }

  std::string plainDeck() {
    DeckBuilder plain("Plain");
    plain.addSlide(SlideSpec());
    return save(plain);
  }
};

// ---- Custom shows and the links that play them -------------------------

// A deck with custom shows (name, slides played) and, on some slides, links
// that play one of them.
struct ShowDeck {
  std::string name;
  int slides = 3;
  std::vector<deckbuilder::CustomShowSpec> shows;
  struct Link {
    int slide;  // from 1
    int show;   // the show's id in the deck
    bool returning;
  };
  std::vector<Link> links;

  DeckBuilder build() const {
    DeckBuilder deck(name);
    for (const auto& show : shows) deck.addCustomShow(show);
    for (int s = 1; s <= slides; ++s) {
      SlideSpec slide;
      for (const Link& link : links) {
        if (link.slide == s) slide.withShowLink(link.show, link.returning);
      }
      deck.addSlide(slide);
    }
    return deck;
  }
};

const ShowDeck kAlpha{"Alpha", 3, {{"Highlights", {3, 1}}}, {{2, 0, true}, {3, 0, false}}};
// The same show name as Alpha's, at another id; a show of its own first.
const ShowDeck kBeta{"Beta", 3, {{"Extra", {2}}, {"Highlights", {1, 2}}}, {{1, 1, false}, {3, 0, true}}};

struct ShowCase {
  const char* name;
  std::vector<ShowDeck> decks;
};

struct WrittenShow {
  std::string name;
  std::vector<std::string> slides;  // output slide parts
};

std::map<std::uint64_t, WrittenShow> showsOf(const PackageView& out) {
  const pugi::xml_document presentation = parsed(out.content(out.presentation()));
  std::map<std::string, std::string> relTargets;
  for (const auto& rel : out.rels(out.presentation())) relTargets[rel.id] = rel.part;
  std::map<std::uint64_t, WrittenShow> shows;
  for (const pugi::xpath_node& found : presentation.select_nodes("//*[local-name()='custShow']")) {
    WrittenShow show{found.node().attribute("name").value(), {}};
    for (const pugi::xpath_node& slide : found.node().select_nodes(".//*[local-name()='sld']"))
      show.slides.push_back(relTargets[slide.node().attribute("r:id").value()]);
    EXPECT_TRUE(shows.emplace(found.node().attribute("id").as_ullong(), show).second)
        << "two shows share an id";
  }
  return shows;
}

// The show links of a slide: the show id each plays and what follows the id.
std::vector<std::pair<std::uint64_t, std::string>> showLinksOf(const std::string& slideXml) {
  const pugi::xml_document slide = parsed(slideXml);
  std::vector<std::pair<std::uint64_t, std::string>> links;
  const std::string prefix = "ppaction://customshow?id=";
  for (const pugi::xpath_node& found : slide.select_nodes("//*[@action]")) {
    const std::string action = found.node().attribute("action").value();
    if (action.rfind(prefix, 0) != 0) continue;
    std::size_t digits = 0;
    const std::uint64_t id = std::stoull(action.substr(prefix.size()), &digits);
    links.emplace_back(id, action.substr(prefix.size() + digits));
  }
  return links;
}

class ShowLinkTest : public EachDeckKeepsItsOwnTest, public ::testing::WithParamInterface<ShowCase> {};

// Every link plays the show of its own copy of its deck: the show it names
// has the name of its deck's show (" (2)", " (3)" for a name taken before) and
// plays that copy's slides, in the deck's order; a returning link still returns.
TEST_P(ShowLinkTest, EveryLinkPlaysTheShowOfItsOwnCopy) {
  std::vector<std::string> paths;
  for (const ShowDeck& deck : GetParam().decks) paths.push_back(save(deck.build()));
  const PackageView out(join(plainDeck(), paths));
  const auto slides = out.slides();
  const auto shows = showsOf(out);

  std::size_t offset = 1;  // the plain deck's slide
  std::size_t expectedShows = 0;
  std::map<std::string, int> timesNamed;
  for (const ShowDeck& deck : GetParam().decks) {
    SCOPED_TRACE(deck.name + " from output slide " + std::to_string(offset + 1));
    ASSERT_LE(offset + static_cast<std::size_t>(deck.slides), slides.size());
    // The names this copy's shows are written under.
    std::vector<std::string> names;
    for (const auto& show : deck.shows) {
      const int n = ++timesNamed[show.name];
      names.push_back(n == 1 ? show.name : show.name + " (" + std::to_string(n) + ")");
    }
    expectedShows += deck.shows.size();
    for (int s = 1; s <= deck.slides; ++s) {
      const auto links = showLinksOf(out.content(slides[offset + static_cast<std::size_t>(s) - 1]));
      std::vector<const ShowDeck::Link*> wanted;
      for (const auto& link : deck.links) {
        if (link.slide == s) wanted.push_back(&link);
      }
      ASSERT_EQ(links.size(), wanted.size()) << "slide " << s;
      for (std::size_t k = 0; k < links.size(); ++k) {
        const ShowDeck::Link& link = *wanted[k];
        const auto& [id, rest] = links[k];
        ASSERT_EQ(shows.count(id), 1u) << "slide " << s << " plays show " << id << ", which is not there";
        const WrittenShow& show = shows.at(id);
        EXPECT_EQ(show.name, names[static_cast<std::size_t>(link.show)]);
        std::vector<std::string> played;
        for (int number : deck.shows[static_cast<std::size_t>(link.show)].slides)
          played.push_back(slides[offset + static_cast<std::size_t>(number) - 1]);
        EXPECT_EQ(show.slides, played) << show.name;
        EXPECT_EQ(rest, link.returning ? "&return=true" : "");
      }
    }
    offset += static_cast<std::size_t>(deck.slides);
  }
  EXPECT_EQ(shows.size(), expectedShows);
}

INSTANTIATE_TEST_SUITE_P(Decks, ShowLinkTest,
                         ::testing::Values(ShowCase{"TwoDecksWithSameNamedShows", {kAlpha, kBeta}},
                                           ShowCase{"OneDeckListedThreeTimes", {kAlpha, kAlpha, kAlpha}},
                                           ShowCase{"ShowsRenumberedBetweenCopies", {kBeta, kAlpha, kBeta}}),
                         [](const ::testing::TestParamInfo<ShowCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

// A show none of whose slides came along is not written, and a link that
// would play it goes; the deck's other show still plays.
TEST_F(EachDeckKeepsItsOwnTest, AShowWithoutSlidesIsLeftOutWithTheLinksToIt) {
  const ShowDeck deck{"Gamma", 2, {{"Nothing", {}}, {"Some", {2}}}, {{1, 0, false}, {1, 1, false}}};
  const PackageView out(join(plainDeck(), {save(deck.build()), save(deck.build())}));
  const auto slides = out.slides();
  ASSERT_EQ(slides.size(), 5u);
  const auto shows = showsOf(out);
  ASSERT_EQ(shows.size(), 2u);
  for (std::size_t copy = 0; copy < 2; ++copy) {
    const auto links = showLinksOf(out.content(slides[1 + copy * 2]));
    ASSERT_EQ(links.size(), 1u) << "only the link to the show that is written stays";
    for (const auto& [id, rest] : links) {
      ASSERT_EQ(shows.count(id), 1u);
      EXPECT_EQ(shows.at(id).slides, std::vector<std::string>{slides[2 + copy * 2]});
    }
  }
}

// A show can be played from a notes page too: the notes page of each copy of
// a deck listed twice plays the show of that copy, as the slides do.
TEST_F(EachDeckKeepsItsOwnTest, NotesPagesPlayTheShowOfTheirOwnCopy) {
  DeckBuilder deck("Noted");
  deck.addCustomShow({"Highlights", {3, 1}});
  for (int s = 1; s <= 3; ++s) deck.addSlide(SlideSpec().withNotes("Notes of slide " + std::to_string(s)));
  std::vector<testsupport::PackageEntry> entries;
  for (auto& part : deck.parts()) {
    if (part.name == "ppt/notesSlides/notesSlide2.xml") {
      const auto end = part.bytes.find("</p:spTree>");
      ASSERT_NE(end, std::string::npos);
      part.bytes.insert(
          end,
          "<p:sp><p:nvSpPr><p:cNvPr id=\"90\" name=\"Play\"><a:hlinkClick r:id=\"\" "
          "action=\"ppaction://customshow?id=0&amp;return=true\"/></p:cNvPr><p:cNvSpPr/><p:nvPr/>"
          "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" "
          "cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp>");
    }
    entries.push_back({part.name, part.bytes});
  }
  const std::string path = temp_.file("Noted.pptx");
  testsupport::writeZip(path, entries);
  const PackageView out(join(plainDeck(), {path, path}));
  const auto slides = out.slides();
  ASSERT_EQ(slides.size(), 7u);
  const auto shows = showsOf(out);
  ASSERT_EQ(shows.size(), 2u);
  for (std::size_t copy = 0; copy < 2; ++copy) {
    const std::size_t first = 1 + copy * 3;
    const std::string notes = out.related(slides[first + 1], "notesSlide");
    ASSERT_FALSE(notes.empty());
    const auto links = showLinksOf(out.content(notes));
    ASSERT_EQ(links.size(), 1u) << "copy " << copy + 1;
    const auto& [id, rest] = links[0];
    ASSERT_EQ(shows.count(id), 1u) << "the notes page plays show " << id << ", which is not there";
    EXPECT_EQ(shows.at(id).slides, (std::vector<std::string>{slides[first + 2], slides[first]}))
        << "copy " << copy + 1;
    EXPECT_EQ(rest, "&return=true");
  }
}

// A slide zoom names its slide by id: each copy of a deck listed twice
// zooms into its own copy of that slide (slide 1 to slide 3 and back).
TEST_F(EachDeckKeepsItsOwnTest, SlideZoomsLeadIntoTheirOwnCopy) {
  DeckBuilder deck("Zooming");
  for (int s = 1; s <= 3; ++s) deck.addSlide(SlideSpec());
  auto zoom = [](int id, long slideId) {
    return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice xmlns:pslz=\"http://schemas.microsoft.com/office/powerpoint/2016/slidezoom\" "
           "Requires=\"pslz\"><p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" +
           std::to_string(id) +
           "\" name=\"Slide Zoom\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off "
           "x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" "
           "cy=\"1028700\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.microsoft.com/office/powerpoint/2016/slidezoom\"><pslz:sldZm><pslz:sldZmObj "
           "sldId=\"" +
           std::to_string(slideId) +
           "\" cId=\"0\"><pslz:zmPr id=\"{2B7F4C1D-8E3A-4F5B-9C6D-0A1B2C3D4E5F}\" returnToParent=\"0\" "
           "transitionDur=\"1000\"/></pslz:sldZmObj></pslz:sldZm></a:graphicData></a:graphic></"
           "p:graphicFrame>"
           "</mc:Choice><mc:Fallback><p:sp><p:nvSpPr><p:cNvPr id=\"" +
           std::to_string(id) +
           "\" name=\"Slide Zoom\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"914400\" "
           "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"1028700\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
           "</a:prstGeom></p:spPr></p:sp></mc:Fallback></mc:AlternateContent>";
  };
  std::vector<testsupport::PackageEntry> entries;
  for (auto& part : deck.parts()) {
    const long target = part.name == "ppt/slides/slide1.xml"   ? 258
                        : part.name == "ppt/slides/slide3.xml" ? 256
                                                               : 0;
    if (target != 0) {
      const auto end = part.bytes.find("</p:spTree>");
      ASSERT_NE(end, std::string::npos);
      part.bytes.insert(end, zoom(90, target));
    }
    entries.push_back({part.name, part.bytes});
  }
  const std::string path = temp_.file("Zooming.pptx");
  testsupport::writeZip(path, entries);
  const PackageView out(join(plainDeck(), {path, path}));
  const auto slides = out.slides();
  ASSERT_EQ(slides.size(), 7u);
  const pugi::xml_document presentation = parsed(out.content(out.presentation()));
  std::map<std::string, std::string> relTargets;
  for (const auto& rel : out.rels(out.presentation())) relTargets[rel.id] = rel.part;
  std::map<std::string, std::string> idOf;  // slide part -> its id
  for (const pugi::xpath_node& entry : presentation.select_nodes("//*[local-name()='sldId']"))
    idOf[relTargets[entry.node().attribute("r:id").value()]] = entry.node().attribute("id").value();
  auto zoomedId = [&](const std::string& slide) {
    const pugi::xml_document xml = parsed(out.content(slide));
    const pugi::xpath_node found = xml.select_node("//*[local-name()='sldZmObj']");
    return found ? std::string(found.node().attribute("sldId").value()) : std::string("(none)");
  };
  for (std::size_t copy = 0; copy < 2; ++copy) {
    const std::size_t first = 1 + copy * 3;
    EXPECT_EQ(zoomedId(slides[first]), idOf[slides[first + 2]]) << "copy " << copy + 1 << ", slide 1";
    EXPECT_EQ(zoomedId(slides[first + 2]), idOf[slides[first]]) << "copy " << copy + 1 << ", slide 3";
  }
}

// ---- Sections --------------------------------------------------------------

struct SectionDeck {
  std::string name;
  int slides;
  std::vector<deckbuilder::SectionSpec> sections;  // none: a deck without sections

  DeckBuilder build() const {
    DeckBuilder deck(name);
    for (int s = 0; s < slides; ++s) deck.addSlide(SlideSpec());
    for (const auto& section : sections) deck.addSection(section);
    return deck;
  }
};

// Sections with an empty one before, between and after those with slides.
const SectionDeck kFiled{
    "Filed", 2, {{"Lead", {}}, {"Intro", {1}}, {"Gap", {}}, {"Body", {2}}, {"Tail", {}}}};
const SectionDeck kLoose{"Loose Ends", 2, {}};

struct SectionCase {
  const char* name;
  std::vector<SectionDeck> decks;  // the first is the target
  // The sections of the output: name and how many slides it holds, in order.
  std::vector<std::pair<std::string, int>> sections;
};

class SectionTest : public EachDeckKeepsItsOwnTest, public ::testing::WithParamInterface<SectionCase> {};

// Empty sections come along; a deck without sections gets a section named
// after its file once there are sections, so that no deck's slides are filed
// under another deck's section; every slide is in exactly one section, in show
// order.
TEST_P(SectionTest, EachDecksSlidesAreFiledUnderItsOwnSections) {
  const SectionCase& c = GetParam();
  std::vector<std::string> paths;
  for (const SectionDeck& deck : c.decks) paths.push_back(save(deck.build()));
  const std::string target = paths.front();
  paths.erase(paths.begin());
  const PackageView out(join(target, paths));
  const pugi::xml_document presentation = parsed(out.content(out.presentation()));
  std::vector<long> ids;
  for (const pugi::xpath_node& found :
       presentation.select_nodes("/*/*[local-name()='sldIdLst']/*[local-name()='sldId']"))
    ids.push_back(found.node().attribute("id").as_llong());
  std::vector<std::pair<std::string, int>> sections;
  std::vector<long> filed;
  for (const pugi::xpath_node& found : presentation.select_nodes("//*[local-name()='section']")) {
    const auto entries = found.node().select_nodes(".//*[local-name()='sldId']");
    sections.emplace_back(found.node().attribute("name").value(), static_cast<int>(entries.size()));
    for (const pugi::xpath_node& entry : entries) filed.push_back(entry.node().attribute("id").as_llong());
  }
  EXPECT_EQ(sections, c.sections);
  if (!c.sections.empty()) {
    EXPECT_EQ(filed, ids) << "every slide in one section, in show order";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, SectionTest,
    ::testing::Values(SectionCase{"LooseDeckAfterFiledOnes",
                                  {kFiled, kLoose, kFiled},
                                  {{"Lead", 0},
                                   {"Intro", 1},
                                   {"Gap", 0},
                                   {"Body", 1},
                                   {"Tail", 0},
                                   {"Loose Ends", 2},
                                   {"Lead", 0},
                                   {"Intro", 1},
                                   {"Gap", 0},
                                   {"Body", 1},
                                   {"Tail", 0}}},
                      SectionCase{"FiledDeckAfterAPlainTarget",
                                  {SectionDeck{"Plain", 1, {}}, kFiled, kLoose},
                                  {{"Default Section", 1},
                                   {"Lead", 0},
                                   {"Intro", 1},
                                   {"Gap", 0},
                                   {"Body", 1},
                                   {"Tail", 0},
                                   {"Loose Ends", 2}}},
                      SectionCase{"NoSectionsAnywhere", {SectionDeck{"Plain", 1, {}}, kLoose}, {}}),
    [](const ::testing::TestParamInfo<SectionCase>& testCase) { return std::string(testCase.param.name); });

// ---- Embedded fonts --------------------------------------------------------

// A deck set in the typeface "Deckweld Sans" (its theme's body font), which
// it embeds with the given faces (style, bytes).
DeckBuilder embeddingDeck(const std::string& name, std::vector<std::pair<std::string, std::string>> faces) {
  DeckBuilder deck(name);
  deckbuilder::DesignSpec design;
  design.minorFont = "Deckweld Sans";
  deck.setDefaultDesign(design);
  deck.embedFont({"Deckweld Sans", std::move(faces)});
  deck.addSlide(SlideSpec());
  return deck;
}

// The faces of a typeface in the output: style -> bytes.
std::map<std::string, std::string> embeddedFaces(const PackageView& out, const std::string& typeface) {
  const pugi::xml_document presentation = parsed(out.content(out.presentation()));
  std::map<std::string, std::string> relTargets;
  for (const auto& rel : out.rels(out.presentation())) relTargets[rel.id] = rel.part;
  std::map<std::string, std::string> faces;
  int entries = 0;
  for (const pugi::xpath_node& font : presentation.select_nodes("//*[local-name()='embeddedFont']")) {
    if (typeface != font.node().select_node("*[local-name()='font']").node().attribute("typeface").value())
      continue;
    ++entries;
    for (pugi::xml_node style = font.node().first_child(); style; style = style.next_sibling()) {
      std::string local = style.name();
      local = local.substr(local.find(':') + 1);
      if (local == "font") continue;
      const std::string part = relTargets[style.attribute("r:id").value()];
      EXPECT_TRUE(out.has(part)) << part;
      EXPECT_TRUE(faces.emplace(local, out.has(part) ? out.content(part) : "").second) << local << " twice";
    }
  }
  EXPECT_EQ(entries, 1) << "one entry per typeface";
  return faces;
}

// Two decks embedding the same typeface keep all their faces: the faces are
// merged into one entry, a face both embed is stored once (the first deck's).
TEST_F(EachDeckKeepsItsOwnTest, FacesOfOneTypefaceAreMergedAcrossDecks) {
  const std::string first =
      save(embeddingDeck("Upright", {{"regular", "first regular face"}, {"bold", "first bold face"}}));
  const std::string second = save(embeddingDeck("Slanted", {{"regular", "second regular face"},
                                                            {"italic", "second italic face"},
                                                            {"boldItalic", "second bold italic"}}));
  const PackageView out(join(plainDeck(), {first, second, first}));
  EXPECT_EQ(embeddedFaces(out, "Deckweld Sans"), (std::map<std::string, std::string>{
                                                     {"regular", "first regular face"},
                                                     {"bold", "first bold face"},
                                                     {"italic", "second italic face"},
                                                     {"boldItalic", "second bold italic"},
                                                 }));
  int fontParts = 0;
  for (const std::string& part : out.partNames())
    fontParts += part.find("ppt/fonts/") != std::string::npos ? 1 : 0;
  EXPECT_EQ(fontParts, 4) << "no face stored twice";
}

// ---- Slide ids ---------------------------------------------------------

// A first deck whose slide ids sit at the top of their range leaves room for
// every later file: new slides take free ids below, each once.
TEST_F(EachDeckKeepsItsOwnTest, AFirstDeckWithIdsAtTheTopJoinsEveryLaterFile) {
  DeckBuilder top("Top");
  top.setFirstSlideId(2147483646);
  top.addSlide(SlideSpec());
  top.addSlide(SlideSpec());
  DeckBuilder later("Later");
  for (int s = 0; s < 3; ++s) later.addSlide(SlideSpec());
  const std::string first = save(top);
  const std::string second = save(later);
  const std::string third = save(embeddingDeck("Third", {{"regular", "a face"}}));
  const std::string output = temp_.file("joined.pptx");
  // Each file in an engine started for it, as the join runs them.
  for (const std::string& deck : {first, second, third, second}) {
    auto app = registry_.createObject(automation::kApplicationClass);
    const auto failures =
        deck == first ? createTargetAsTheJoin(*app, deck, output) : appendTargetAsTheJoin(*app, deck, output);
    EXPECT_EQ(failures, std::vector<std::string>{}) << deck;
    app->quit();
  }
  expectNoNewProblems(output, {first, second, third});
  const PackageView out(output);
  const pugi::xml_document presentation = parsed(out.content(out.presentation()));
  std::set<long long> ids;
  for (const pugi::xpath_node& found : presentation.select_nodes("//*[local-name()='sldIdLst']/*")) {
    const long long id = found.node().attribute("id").as_llong();
    EXPECT_GE(id, 256);
    EXPECT_LE(id, 2147483647);
    EXPECT_TRUE(ids.insert(id).second) << id << " twice";
  }
  EXPECT_EQ(ids.size(), 2u + 3 + 1 + 3);
}

// ---- Text defaults -----------------------------------------------------

constexpr const char* kStyledColour = "C00000";

// A deck whose text defaults (right-aligned 28 pt dark red Courier New) set
// the text of a text box on its master and one on a layout; a slide with a table.
DeckBuilder styledDeck() {
  DeckBuilder deck("Styled");
  deckbuilder::DesignSpec design;
  design.masterTextBox = "Note on the master";
  design.layouts[1].textBox = "Note on the layout";
  deck.setDefaultDesign(design);
  deck.setTextDefaults({2800, 0xC00000, "Courier New", "r"});
  deck.addSlide(SlideSpec().withLayout(1).withTable({{{"Port", "Ships"}, {"North", "12"}}}));
  deck.addSlide(SlideSpec().withLayout(2));
  return deck;
}

// The first-level list style of the text body of the shape named `shape`.
pugi::xml_node firstLevelOf(const pugi::xml_document& part, const std::string& shape) {
  return part
      .select_node(("//*[local-name()='sp'][*/*[local-name()='cNvPr'][@name='" + shape +
                    "']]/*[local-name()='txBody']/*[local-name()='lstStyle']/*[local-name()='lvl1pPr']")
                       .c_str())
      .node();
}

// The text defaults of an appended deck reach the text they govern on its
// copied master and layouts. The deck's design is still stored once when the
// deck is listed twice, and the target's own design is left as it was.
TEST_F(EachDeckKeepsItsOwnTest, TextDefaultsReachTheCopiedMasterAndLayouts) {
  const std::string plain = plainDeck();
  const std::string styled = save(styledDeck());
  const PackageView out(join(plain, {styled, styled}));
  const auto slides = out.slides();
  ASSERT_EQ(slides.size(), 5u);

  const std::string layout = out.related(slides[1], "slideLayout");
  const std::string master = out.related(layout, "slideMaster");
  for (const auto& [part, shape] :
       std::vector<std::pair<std::string, std::string>>{{master, "Master Note"}, {layout, "Layout Note"}}) {
    SCOPED_TRACE(part);
    const pugi::xml_document xml = parsed(out.content(part));
    const pugi::xml_node level = firstLevelOf(xml, shape);
    ASSERT_TRUE(level) << shape << " has no first level";
    EXPECT_STREQ(level.attribute("algn").value(), "r");
    const pugi::xml_node run = level.select_node("*[local-name()='defRPr']").node();
    EXPECT_STREQ(run.attribute("sz").value(), "2800");
    EXPECT_STREQ(run.select_node(".//*[local-name()='srgbClr']").node().attribute("val").value(),
                 kStyledColour);
    EXPECT_STREQ(run.select_node("*[local-name()='latin']").node().attribute("typeface").value(),
                 "Courier New");
  }
  // Table cells take their defaults from the master's other-text style,
  // which came with the design: they are left as they were.
  const pugi::xml_document slide = parsed(out.content(slides[1]));
  const auto cells =
      slide.select_nodes("//*[local-name()='tc']/*[local-name()='txBody']/*[local-name()='lstStyle']");
  ASSERT_EQ(cells.size(), 4u);
  for (const pugi::xpath_node& cell : cells)
    EXPECT_FALSE(cell.node().first_child()) << "a cell's list style changed";

  std::set<std::string> masters;
  for (const std::string& part : slides)
    masters.insert(out.related(out.related(part, "slideLayout"), "slideMaster"));
  EXPECT_EQ(masters.size(), 2u) << "the plain design and one copy of the styled one";
  const std::string plainMaster = out.related(out.related(slides[0], "slideLayout"), "slideMaster");
  EXPECT_EQ(out.content(plainMaster).find(kStyledColour), std::string::npos);
}

// Rendered, the appended slides look like their sources: the master's and
// layout's notes as their own deck's defaults say, the table as its master's
// other-text style does.
TEST_F(EachDeckKeepsItsOwnTest, DecksWithTextDefaultsRenderAsTheirSources) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string styled = save(styledDeck());
  const std::string output = join(plainDeck(), {styled});
  const std::filesystem::path pdfs = temp_.path() / "pdf";
  ASSERT_TRUE(testsupport::convertWithLibreOffice({styled, output}, "pdf", pdfs));
  for (int page = 1; page <= 2; ++page) {
    const auto before = testsupport::renderPdfPage(pdfs / "Styled.pdf", page, 480, 270, pdfs);
    const auto after = testsupport::renderPdfPage(pdfs / "joined.pdf", page + 1, 480, 270, pdfs);
    EXPECT_LT(testsupport::meanDifference(after, 0, 0, before), 1.0) << "slide " << page;
  }
}

}  // namespace
}  // namespace deckweld::engine::testing

// Embedded fonts of decks joined in any position: every character of every
// deck's text is drawn by the embedded face of its typeface and style in the
// output (read from that face's character map), or named in the report of
// the deck whose join left it out. Each deck embeds small subsets built for
// it, as PowerPoint embeds only the glyphs a deck uses.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/transfer/FontCharacters.h"
#include "engine/transfer/TextByFace.h"
#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"
#include "tools/deckbuilder/EmbeddedFontData.h"

namespace deckweld::engine::testing {
namespace {

using testsupport::PackageView;

// Text set in one face of a typeface, and the characters its deck's subset
// of that face draws (the text's own unless told otherwise).
struct FaceText {
  std::string style;  // "regular", "bold", "italic", "boldItalic"
  std::string text;
  std::u32string subset{};
};

struct FontDeck {
  std::string name;
  std::string typeface;  // empty: a deck that embeds nothing
  std::vector<FaceText> faces{};
  // The typeface is the theme's (major and minor): the text names none.
  bool throughTheme = false;
};

std::u32string charactersOf(const std::string& utf8) {
  std::set<char32_t> set;
  pugi::xml_document document;
  document.load_string(
      ("<a:r xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:t>" + utf8 + "</a:t></a:r>")
          .c_str());
  TextByFace text;
  addTextByFace(document, {"x", "x"}, text);
  for (const auto& [face, characters] : text) set.insert(characters.begin(), characters.end());
  return {set.begin(), set.end()};
}

std::string buildDeck(const FontDeck& spec, const std::string& path) {
  deckbuilder::DeckBuilder deck(spec.name);
  deckbuilder::SlideSpec slide;
  slide.withTitle("Tt").withBody("Bb");
  if (spec.throughTheme) {
    deckbuilder::DesignSpec design;
    design.majorFont = spec.typeface;
    design.minorFont = spec.typeface;
    deck.setDefaultDesign(design);
  }
  deckbuilder::EmbeddedFontSpec font{spec.typeface, {}};
  for (const FaceText& face : spec.faces) {
    deckbuilder::PlainTextSpec text{face.text};
    text.typeface = spec.throughTheme ? "" : spec.typeface;
    text.bold = face.style == "bold" || face.style == "boldItalic";
    text.italic = face.style == "italic" || face.style == "boldItalic";
    slide.plainTexts.push_back(text);
    std::u32string drawn = face.subset.empty() ? charactersOf(face.text) : face.subset;
    if (spec.throughTheme && face.style == "regular") drawn += U"TtBb";
    font.faces.emplace_back(face.style, deckbuilder::embeddedFontDrawing(drawn));
  }
  deck.addSlide(slide);
  if (!spec.typeface.empty()) deck.embedFont(font);
  deck.save(path);
  return path;
}

// The embedded faces of the output: (typeface, style) -> the characters drawn.
std::map<FaceKey, std::optional<std::set<char32_t>>> embeddedFaces(const std::string& output) {
  const PackageView out(output);
  pugi::xml_document presentation;
  presentation.load_string(out.content(out.presentation()).c_str());
  std::map<std::string, std::string> relTargets;
  for (const auto& rel : out.rels(out.presentation())) relTargets[rel.id] = rel.part;
  std::map<FaceKey, std::optional<std::set<char32_t>>> faces;
  for (const auto& entry : presentation.select_nodes("//*[local-name()='embeddedFont']")) {
    const std::string typeface =
        entry.node().select_node("*[local-name()='font']").node().attribute("typeface").value();
    for (pugi::xml_node face = entry.node().first_child(); face; face = face.next_sibling()) {
      const std::string style = pugi::xml_node(face).name();
      const std::string local = style.substr(style.find(':') + 1);
      if (local == "font") continue;
      const std::string part = relTargets[face.attribute("r:id").value()];
      EXPECT_TRUE(out.has(part)) << typeface << " " << local;
      faces[{typeface, local}] = out.has(part) ? charactersOfFont(out.content(part)) : std::nullopt;
    }
  }
  return faces;
}

struct JoinCase {
  std::string name;
  std::vector<FontDeck> decks;  // in the order joined
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

const FontDeck kPlain{"Plain", ""};
const FontDeck kThreeFaces{
    "Faces", "Deckweld Sans", {{"regular", "Quiet words"}, {"bold", "LOUD"}, {"italic", "leaning"}}};
const FontDeck kSerif{"Serif", "Deckweld Serif", {{"regular", "Serifs"}, {"boldItalic", "Both at once"}}};
const FontDeck kHello{"Hello", "Deckweld Sans", {{"regular", "Hello"}}};
const FontDeck kWorld{"World", "Deckweld Sans", {{"regular", "World wide"}}};
const FontDeck kTheme{"Theme", "Deckweld Theme", {{"regular", "Set by the theme"}}, true};
// A deck that embedded "all characters": its subset draws what the others need.
const FontDeck kWhole{"Whole", "Deckweld Sans", {{"regular", "Hi", U"HWdeilorw"}, {"bold", "OK", U"ADKLOU"}}};

class EmbeddedFontsTest : public EngineTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(EmbeddedFontsTest, EveryCharacterIsDrawnOrNamed) {
  const JoinCase& c = GetParam();
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < c.decks.size(); ++i)
    inputs.push_back(buildDeck(c.decks[i], temp_.file("deck" + std::to_string(i) + ".pptx")));
  const std::string output = temp_.file("joined.pptx");
  std::vector<std::string> report;
  {
    auto first = open(inputs[0]);
    first->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    first->close();
  }
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    auto source = open(inputs[i]);
    auto target = open(output);
    appendWithSourceFormatting(*source, *target);
    target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    target->close();
    for (const std::string& line : source->notCarriedOver()) report.push_back(line);
    source->close();
  }

  const auto faces = embeddedFaces(output);
  for (const FontDeck& deck : c.decks) {
    for (const FaceText& face : deck.faces) {
      const auto found = faces.find({deck.typeface, face.style});
      const std::string faceName = "font " + deck.typeface + " (" + face.style + ")";
      std::string named;  // what the report says of this face
      for (const std::string& line : report) {
        if (line.rfind(faceName, 0) == 0) named += line;
      }
      if (found == faces.end()) {
        EXPECT_FALSE(named.empty()) << deck.name << ": " << faceName << " is neither embedded nor named";
        continue;
      }
      ASSERT_TRUE(found->second.has_value()) << deck.name << ": " << faceName << " cannot be read";
      for (const char32_t ch : charactersOf(face.text)) {
        if (found->second->count(ch) != 0) continue;
        const std::string character = utf8Of({ch});
        EXPECT_NE(named.find(character), std::string::npos)
            << deck.name << ": " << faceName << " lacks '" << character
            << "' and the report does not name it";
      }
    }
  }
  // Only typefaces the decks embed, each once.
  std::set<std::string> typefaces;
  for (const FontDeck& deck : c.decks) {
    if (!deck.typeface.empty()) typefaces.insert(deck.typeface);
  }
  for (const auto& [face, characters] : faces) EXPECT_EQ(typefaces.count(face.first), 1u) << face.first;
  expectNoNewProblems(output, inputs);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, EmbeddedFontsTest,
    ::testing::Values(JoinCase{"ThreeFacesSecond", {kPlain, kThreeFaces}},
                      JoinCase{"ThreeFacesFirstThenAnotherTypefaceThird", {kThreeFaces, kPlain, kSerif}},
                      JoinCase{"TwoTypefacesSecondAndThird", {kPlain, kSerif, kThreeFaces}},
                      JoinCase{"TypefaceOfTheThemeSecond", {kPlain, kTheme}},
                      JoinCase{"TwoSubsetsOfOneFace", {kHello, kWorld}},
                      JoinCase{"TwoSubsetsOfOneFaceSecondAndThird", {kPlain, kWorld, kHello}},
                      JoinCase{"SubsetsOfOneFaceInAllThreePlaces", {kHello, kThreeFaces, kWorld}},
                      JoinCase{"AWholerSubsetThird", {kHello, kWorld, kWhole}}),
    [](const ::testing::TestParamInfo<JoinCase>& each) { return each.param.name; });

// The fuller subset is the one kept, and a face whose kept subset draws all
// the text set in it is not reported.
TEST_F(EngineTest, TheSubsetThatDrawsMoreOfTheTextIsKept) {
  const std::string hello = buildDeck(kHello, temp_.file("hello.pptx"));
  const std::string whole = buildDeck(kWhole, temp_.file("whole.pptx"));
  const std::string output = temp_.file("joined.pptx");
  {
    auto first = open(hello);
    first->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    first->close();
  }
  auto source = open(whole);
  auto target = open(output);
  appendWithSourceFormatting(*source, *target);
  target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
  target->close();
  for (const std::string& line : source->notCarriedOver())
    EXPECT_NE(line.rfind("font Deckweld Sans", 0), 0u) << line;
  source->close();
  const auto faces = embeddedFaces(output);
  const auto regular = faces.find({"Deckweld Sans", "regular"});
  ASSERT_NE(regular, faces.end());
  ASSERT_TRUE(regular->second.has_value());
  EXPECT_EQ(*regular->second,
            std::set<char32_t>(kWhole.faces[0].subset.begin(), kWhole.faces[0].subset.end()));
}

}  // namespace
}  // namespace deckweld::engine::testing

// What an appended deck brings beyond its slides' own parts: the custom table
// styles its tables name, the presentation text defaults its text relies on,
// jumps between its slides, its sections, embedded fonts and custom shows.
// Each case appends a deck made for it behind a plain deck, as the join does
// (the output saved and opened again for every input).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using testsupport::PackageView;

constexpr const char* kStyleId = "{8F44A2F1-9E1A-4C5B-A0F3-2B6D7C1E5A90}";

// A tblStyle element whose whole-table cells are filled with `fill`.
std::string tableStyle(const std::string& id, const std::string& name, const std::string& fill) {
  return "<a:tblStyle styleId=\"" + id + "\" styleName=\"" + name +
         "\"><a:wholeTbl><a:tcTxStyle><a:fontRef idx=\"minor\"/><a:schemeClr val=\"tx1\"/></a:tcTxStyle>"
         "<a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:srgbClr val=\"" +
         fill + "\"/></a:solidFill></a:fill></a:tcStyle></a:wholeTbl></a:tblStyle>";
}

void replaceIn(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

std::vector<std::string> tableStyleIds(const std::string& slideXml) {
  std::vector<std::string> ids;
  static const std::regex id("<a:tableStyleId>([^<]*)</a:tableStyleId>");
  for (auto it = std::sregex_iterator(slideXml.begin(), slideXml.end(), id); it != std::sregex_iterator(); ++it) {
    ids.push_back((*it)[1]);
  }
  return ids;
}

class AppendedDeckTest : public EngineTest {
 protected:
  // Saves the deck with some of its parts edited.
  std::string build(const deckbuilder::DeckBuilder& deck,
                    const std::function<void(std::vector<deckbuilder::PackagePart>&)>& edit = {}) {
    std::vector<deckbuilder::PackagePart> parts = deck.parts();
    if (edit) edit(parts);
    const std::string path = temp_.file(deck.deckName() + ".pptx");
    std::vector<testsupport::PackageEntry> entries;
    for (auto& part : parts) entries.push_back({part.name, part.bytes});
    testsupport::writeZip(path, entries);
    return path;
  }

  static std::string& partOf(std::vector<deckbuilder::PackagePart>& parts, const std::string& name) {
    for (auto& part : parts) {
      if (part.name == name) return part.bytes;
    }
    ADD_FAILURE() << "no part " << name;
    static std::string none;
    return none;
  }

  static void append(automation::Presentation& source, automation::Presentation& target) {
    auto slides = source.slides();
    for (int i = 1; i <= slides->count(); ++i) {
      auto slide = slides->item(i);
      slide->copy();
      auto pasted = target.slides()->paste(automation::kPasteAtEnd);
      pasted->setDesign(slide->design());
      pasted->setColorScheme(slide->colorScheme());
    }
  }

  std::string join(const std::string& targetPath, const std::vector<std::string>& decks) {
    const std::string output = temp_.file("joined.pptx");
    {
      auto target = open(targetPath);
      target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
      target->close();
    }
    for (const std::string& deck : decks) {
      auto source = open(deck);
      auto target = open(output);
      append(*source, *target);
      target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
      target->close();
      source->close();
    }
    std::vector<std::string> inputs = decks;
    inputs.push_back(targetPath);
    expectNoNewProblems(output, inputs);
    return output;
  }

  static void expectNoNewProblems(const std::string& output, const std::vector<std::string>& inputs) {
    std::vector<std::vector<std::string>> known;
    for (const auto& input : inputs) known.push_back(testsupport::checkPackage(input));
    for (const auto& problem : testsupport::newProblems(testsupport::checkPackage(output), known)) {
      ADD_FAILURE() << output << ": " << problem;
    }
  }

  std::string plainDeck() {
    deckbuilder::DeckBuilder plain("Plain");
    plain.addSlide(deckbuilder::SlideSpec());
    return build(plain);
  }
};

// A custom table style comes along once; the same id with another
// definition gets an id of its own, and the tables name the right one.
TEST_F(AppendedDeckTest, CustomTableStylesComeAlongAndClashingIdsAreRenamed) {
  auto styledDeck = [&](const std::string& name, const std::string& fill) {
    deckbuilder::DeckBuilder deck(name);
    deck.addSlide(deckbuilder::SlideSpec().withTable({{{"Port", "Ships"}, {"North", "12"}}}));
    return build(deck, [&](std::vector<deckbuilder::PackagePart>& parts) {
      std::string& styles = partOf(parts, "ppt/tableStyles.xml");
      replaceIn(styles, "\"/>", "\">" + tableStyle(kStyleId, name + " Grid", fill) + "</a:tblStyleLst>");
      std::string& slide = partOf(parts, "ppt/slides/slide1.xml");
      replaceIn(slide, "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", kStyleId);
    });
  };
  const std::string styled = styledDeck("Styled", "FFCC00");
  const std::string clashing = styledDeck("Clashing", "3366FF");
  const std::string output = join(plainDeck(), {styled, clashing, styled});

  const PackageView out(output);
  const std::string stylesPart = out.related(out.presentation(), "tableStyles");
  ASSERT_FALSE(stylesPart.empty());
  pugi::xml_document styles;
  ASSERT_TRUE(styles.load_string(out.content(stylesPart).c_str()));
  std::map<std::string, std::string> fillById;
  for (const pugi::xpath_node& style : styles.select_nodes("//*[local-name()='tblStyle']")) {
    fillById[style.node().attribute("styleId").value()] =
        style.node().select_node(".//*[local-name()='srgbClr']").node().attribute("val").value();
  }
  ASSERT_EQ(fillById.size(), 2u) << out.content(stylesPart);
  EXPECT_EQ(fillById[kStyleId], "FFCC00");
  const auto slides = out.slides();
  ASSERT_EQ(slides.size(), 4u);
  EXPECT_EQ(tableStyleIds(out.content(slides[1])), std::vector<std::string>{kStyleId});
  EXPECT_EQ(tableStyleIds(out.content(slides[3])), std::vector<std::string>{kStyleId});
  const auto renamed = tableStyleIds(out.content(slides[2]));
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_NE(renamed[0], kStyleId);
  EXPECT_EQ(fillById[renamed[0]], "3366FF");
  EXPECT_TRUE(std::regex_match(renamed[0], std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}")));
}

}  // namespace
}  // namespace deckweld::engine::testing

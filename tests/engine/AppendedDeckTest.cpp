// What an appended deck brings beyond its slides' own parts: the custom table
// styles its tables name, the presentation text defaults its text relies on,
// jumps between its slides, its sections, embedded fonts and custom shows.
// Each case appends a deck made for it behind a plain deck, as the join does
// (the output saved and opened again for every input).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using testsupport::PackageView;

// A fixed style id that the custom table styles below share, so that two decks can define
// different styles under the same id.
constexpr const char* kStyleId = "{8F44A2F1-9E1A-4C5B-A0F3-2B6D7C1E5A90}";

// A tblStyle element whose whole-table cells are filled with `fill`.
std::string tableStyle(const std::string& id, const std::string& name, const std::string& fill) {
  // The pieces are joined unescaped, so the id, name and fill must not contain quotes or markup
  // characters.
  return "<a:tblStyle styleId=\"" + id + "\" styleName=\"" + name +
         "\"><a:wholeTbl><a:tcTxStyle><a:fontRef idx=\"minor\"/><a:schemeClr val=\"tx1\"/></a:tcTxStyle>"
         "<a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:srgbClr val=\"" +
         fill + "\"/></a:solidFill></a:fill></a:tcStyle></a:wholeTbl></a:tblStyle>";
}

// Replaces only the first occurrence of `from`. If it is missing, the ASSERT records a failure and
// returns from this function only; the caller goes on with the text unchanged.
void replaceIn(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Collects the text of every a:tableStyleId element in document order. The regex expects the
// element written with the a: prefix, so ids under another prefix are not found.
std::vector<std::string> tableStyleIds(const std::string& slideXml) {
  std::vector<std::string> ids;
  static const std::regex id("<a:tableStyleId>([^<]*)</a:tableStyleId>");
  for (auto it = std::sregex_iterator(slideXml.begin(), slideXml.end(), id); it != std::sregex_iterator();
       ++it) {
    ids.push_back((*it)[1]);
  }
  return ids;
}

// The package relationship type of a link to a slide part, and the action that makes a hyperlink
// jump to the slide named by its relationship.
constexpr const char* kSlideRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";
constexpr const char* kJumpAction = "ppaction://hlinksldjump";

// Inserts a Relationship just before the closing tag of a .rels part. Nothing checks that `id` is
// new in that part, so callers pick ids such as rIdJ1 or rIdF1 that the built deck does not
// already use.
void addRelationship(std::string& rels, const std::string& id, const std::string& type,
                     const std::string& target) {
  replaceIn(
      rels, "</Relationships>",
      "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/></Relationships>");
}

// An action button that jumps through `buttonRel`, with a run that jumps
// through `runRel`.
std::string jumpShape(int id, const std::string& buttonRel, const std::string& runRel) {
  // `id` is used for both the shape id and its name. The extent is in EMUs (914400 per inch), so
  // the shape is one inch wide and half an inch high. The two hyperlinks can use different
  // relationships, which lets one shape test a shape-level jump and a run-level jump.
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Jump " + std::to_string(id) +
         "\"><a:hlinkClick r:id=\"" + buttonRel + "\" action=\"" + kJumpAction +
         "\"/></p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom "
         "prst=\"actionButtonForwardNext\"><a:avLst/>"
         "</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr "
         "lang=\"en-US\"><a:hlinkClick r:id=\"" +
         runRel + "\" action=\"" + kJumpAction + "\"/></a:rPr><a:t>Go</a:t></a:r></a:p></p:txBody></p:sp>";
}

class AppendedDeckTest : public EngineTest {
 protected:
  // Saves the deck with some of its parts edited.
  std::string build(const deckbuilder::DeckBuilder& deck,
                    const std::function<void(std::vector<deckbuilder::PackagePart>&)>& edit = {}) {
    // Works on a copy of the builder's parts, so an edit never changes `deck` itself.
    std::vector<deckbuilder::PackagePart> parts = deck.parts();
    if (edit) edit(parts);
    // The file is named after the deck. The name matters later: "Defaults.pptx" becomes
    // "Defaults.pdf" after conversion, and a deck without sections gets a section named after its
    // file, such as "Unsectioned".
    const std::string path = temp_.file(deck.deckName() + ".pptx");
    std::vector<testsupport::PackageEntry> entries;
    for (auto& part : parts) entries.push_back({part.name, part.bytes});
    testsupport::writeZip(path, entries);
    return path;
  }

  // Returns a reference to the named part's bytes so that edits land in `parts`. If there is no
  // such part, it records a failure and returns a function-static empty string. A later replaceIn
  // on that string then fails with its own message.
  static std::string& partOf(std::vector<deckbuilder::PackagePart>& parts, const std::string& name) {
    for (auto& part : parts) {
      if (part.name == name) return part.bytes;
    }
    ADD_FAILURE() << "no part " << name;
    static std::string none;
    return none;
  }

  // Appends the decks behind the target into "joined.pptx" in the temp folder. The target is
  // checked as an input too, so a fault it already had is not reported as new.
  std::string join(const std::string& targetPath, const std::vector<std::string>& decks) {
    const std::string output = appendDecksAsTheJoin(*app_, targetPath, decks, temp_.file("joined.pptx"));
    std::vector<std::string> inputs = decks;
    inputs.push_back(targetPath);
    expectNoNewProblems(output, inputs);
    return output;
  }

  // A one-slide deck written as "Plain.pptx"; each call builds and writes it again.
  std::string plainDeck() {
    deckbuilder::DeckBuilder plain("Plain");
    plain.addSlide(deckbuilder::SlideSpec());
    return build(plain);
  }
};

// A custom table style comes along once; the same id with another
// definition gets an id of its own, and the tables name the right one.
TEST_F(AppendedDeckTest, CustomTableStylesComeAlongAndClashingIdsAreRenamed) {
  // Both decks put a style under kStyleId and point their table at it, but with different fills.
  // That makes "Clashing" collide with "Styled" by id while differing in definition.
  auto styledDeck = [&](const std::string& name, const std::string& fill) {
    deckbuilder::DeckBuilder deck(name);
    deck.addSlide(deckbuilder::SlideSpec().withTable({{{"Port", "Ships"}, {"North", "12"}}}));
    return build(deck, [&](std::vector<deckbuilder::PackagePart>& parts) {
      std::string& styles = partOf(parts, "ppt/tableStyles.xml");
      // The first `"/>` in the built tableStyles part is taken to end a self-closing style list.
      // The replacement closes the start tag, adds the style and writes the end tag.
      replaceIn(styles, "\"/>", "\">" + tableStyle(kStyleId, name + " Grid", fill) + "</a:tblStyleLst>");
      std::string& slide = partOf(parts, "ppt/slides/slide1.xml");
      // Swaps the style id that the built table names for kStyleId.
      replaceIn(slide, "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", kStyleId);
    });
  };
  const std::string styled = styledDeck("Styled", "FFCC00");
  const std::string clashing = styledDeck("Clashing", "3366FF");
  // The output's slides are [0] plain, [1] Styled, [2] Clashing and [3] Styled again. The second
  // Styled must reuse the style already brought in rather than add a third.
  const std::string output = join(plainDeck(), {styled, clashing, styled});

  const PackageView out(output);
  // Finds the output's table-style part through the presentation part's relationships rather than
  // by a fixed name.
  const std::string stylesPart = out.related(out.presentation(), "tableStyles");
  ASSERT_FALSE(stylesPart.empty());
  pugi::xml_document styles;
  ASSERT_TRUE(styles.load_string(out.content(stylesPart).c_str()));
  std::map<std::string, std::string> fillById;
  // local-name() matches the elements whatever prefix the writer gave them. Each style maps to the
  // value of its first srgbClr, which is the whole-table fill set by tableStyle().
  for (const pugi::xpath_node& style : styles.select_nodes("//*[local-name()='tblStyle']")) {
    fillById[style.node().attribute("styleId").value()] =
        style.node().select_node(".//*[local-name()='srgbClr']").node().attribute("val").value();
  }
  // Exactly two styles are expected: kStyleId still holding the first deck's fill, and one new id
  // holding Clashing's.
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
  // The new id must keep the form of a braced GUID in upper-case hex.
  EXPECT_TRUE(std::regex_match(
      renamed[0], std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}")));
}

// Text boxes take their formatting from their own deck's text defaults, not
// from the target's; placeholders keep inheriting from their layout.
TEST_F(AppendedDeckTest, TextBoxesKeepTheirDecksTextDefaults) {
  deckbuilder::DeckBuilder deck("Defaults");
  deck.addSlide(deckbuilder::SlideSpec().withLayout(2));  // a blank layout: title and body are text boxes
  deck.addSlide(deckbuilder::SlideSpec().withLayout(1));
  const std::string source = build(deck, [](std::vector<deckbuilder::PackagePart>& parts) {
    std::string& presentation = partOf(parts, "ppt/presentation.xml");
    // Changes the first-level default text properties in the source's presentation part to right
    // alignment, a fixed colour C00000 and a fixed typeface. The source's defaults then differ
    // visibly from the target's.
    replaceIn(
        presentation,
        "<a:lvl1pPr><a:defRPr sz=\"1800\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
        "<a:latin typeface=\"+mn-lt\"/>",
        "<a:lvl1pPr algn=\"r\"><a:defRPr sz=\"1800\"><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>"
        "<a:latin typeface=\"Courier New\"/>");
  });
  const std::string plain = plainDeck();
  const std::string output = join(plain, {source});
  const PackageView out(output);
  const PackageView in(source);
  const auto slides = out.slides();
  ASSERT_EQ(slides.size(), 3u);
  // The target's presentation part must not take on the source's colour; only the appended slides
  // may carry it.
  EXPECT_EQ(out.content(out.presentation()).find("C00000"), std::string::npos)
      << "the target's defaults changed";
  pugi::xml_document slide;
  // slides[1] is the first appended slide. Each text body's lstStyle there must carry the source's
  // alignment and colour, which shows the defaults were written onto the text boxes themselves. At
  // least two lists are expected, for the title and the body.
  ASSERT_TRUE(slide.load_string(out.content(slides[1]).c_str()));
  const auto lists =
      slide.select_nodes("//*[local-name()='sp']/*[local-name()='txBody']/*[local-name()='lstStyle']");
  ASSERT_GE(lists.size(), 2u);
  for (const pugi::xpath_node& list : lists) {
    const pugi::xml_node level = list.node().select_node("*[local-name()='lvl1pPr']").node();
    EXPECT_STREQ(level.attribute("algn").value(), "r");
    EXPECT_STREQ(level.select_node(".//*[local-name()='srgbClr']").node().attribute("val").value(), "C00000");
  }
  std::string difference;
  // slides[2] is the placeholder slide. Its XML must come through equal to the source's second
  // slide, because placeholders take their look from the layout.
  EXPECT_TRUE(testsupport::sameXml(in.content(in.slides()[1]), out.content(slides[2]), &difference))
      << "a placeholder slide changed: " << difference;

  // The rendering check runs only when LibreOffice is present. It renders page 1 of Defaults.pdf
  // (the source's text-box slide) and page 2 of joined.pdf (the same slide after the plain one),
  // both at 480 by 270 pixels. Their mean difference must stay below 1.0.
  if (!testsupport::haveLibreOffice()) return;
  const std::filesystem::path pdfs = temp_.path() / "pdf";
  ASSERT_TRUE(testsupport::convertWithLibreOffice({source, output}, "pdf", pdfs));
  const auto before = testsupport::renderPdfPage(pdfs / "Defaults.pdf", 1, 480, 270, pdfs);
  const auto after = testsupport::renderPdfPage(pdfs / "joined.pdf", 2, 480, 270, pdfs);
  EXPECT_LT(testsupport::meanDifference(after, 0, 0, before), 1.0);
}

// Jumps between the slides of an appended deck, in text, action buttons,
// notes and diagram data, forwards and backwards, point at the copies of
// their slides; with the deck listed twice, each copy's jumps stay within
// that copy.
TEST_F(AppendedDeckTest, JumpsBetweenSlidesPointAtTheCopies) {
  deckbuilder::DeckBuilder deck("Jumps");
  deck.addSlide(deckbuilder::SlideSpec());
  deck.addSlide(deckbuilder::SlideSpec().withNotes("See the last slide"));
  deck.addSlide(deckbuilder::SlideSpec());
  // The jumps go forwards, backwards and to the slide itself. They sit in a shape and a run on
  // slides 1 and 3, in the notes of slide 2, and in a diagram data part of slide 2.
  const std::string source = build(deck, [](std::vector<deckbuilder::PackagePart>& parts) {
    // Slide 1: a button to slide 2, a run to slide 3 (forwards).
    replaceIn(partOf(parts, "ppt/slides/slide1.xml"), "</p:spTree>",
              jumpShape(90, "rIdJ1", "rIdJ2") + "</p:spTree>");
    addRelationship(partOf(parts, "ppt/slides/_rels/slide1.xml.rels"), "rIdJ1", kSlideRel, "slide2.xml");
    addRelationship(partOf(parts, "ppt/slides/_rels/slide1.xml.rels"), "rIdJ2", kSlideRel, "slide3.xml");
    // Slide 3: back to slide 1 and to itself.
    replaceIn(partOf(parts, "ppt/slides/slide3.xml"), "</p:spTree>",
              jumpShape(90, "rIdJ3", "rIdJ4") + "</p:spTree>");
    addRelationship(partOf(parts, "ppt/slides/_rels/slide3.xml.rels"), "rIdJ3", kSlideRel, "slide1.xml");
    addRelationship(partOf(parts, "ppt/slides/_rels/slide3.xml.rels"), "rIdJ4", kSlideRel, "slide3.xml");
    // Notes of slide 2: a run to slide 3.
    std::string& notes = partOf(parts, "ppt/notesSlides/notesSlide2.xml");
    // Closes the notes' existing run and opens a linked one. The existing `</a:r>` that followed
    // the text now closes the new run.
    replaceIn(notes, "<a:t>See the last slide</a:t>",
              "<a:t>See the last slide</a:t></a:r><a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rIdJ5\" "
              "action=\"" +
                  std::string(kJumpAction) + "\"/></a:rPr><a:t>here</a:t>");
    // Targets in a .rels part are relative to the folder of the part that owns it, hence
    // "../slides/" from the notes and diagram folders.
    addRelationship(partOf(parts, "ppt/notesSlides/_rels/notesSlide2.xml.rels"), "rIdJ5", kSlideRel,
                    "../slides/slide3.xml");
    // Diagram data of slide 2: a point whose text jumps to slide 1.
    parts.push_back(
        {"ppt/diagrams/data1.xml",
         "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dgm:ptLst>"
         "<dgm:pt modelId=\"{0B2D5A4E-6C1F-4A8E-9D3B-7E5F1A2C4B60}\" type=\"doc\"><dgm:prSet/><dgm:spPr/>"
         "<dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rIdJ6\" "
         "action=\"ppaction://hlinksldjump\"/></a:rPr><a:t>Start</a:t></a:r></a:p></dgm:t></dgm:pt>"
         "</dgm:ptLst><dgm:cxnLst/></dgm:dataModel>"});
    parts.push_back({"ppt/diagrams/_rels/data1.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "</Relationships>"});
    addRelationship(parts.back().bytes, "rIdJ6", kSlideRel, "../slides/slide1.xml");
    // Slide 2 reaches the data through a diagramData relationship. This is not a slide
    // relationship, so jumpsOf ignores it.
    addRelationship(partOf(parts, "ppt/slides/_rels/slide2.xml.rels"), "rIdJ7",
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData",
                    "../diagrams/data1.xml");
    // The new part needs a content-type override so the package declares it.
    replaceIn(
        partOf(parts, "[Content_Types].xml"), "</Types>",
        "<Override PartName=\"/ppt/diagrams/data1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml\"/></Types>");
  });
  // The output has one plain slide followed by two copies of the three source slides, seven in
  // all.
  const std::string output = join(plainDeck(), {source, source});

  const PackageView in(source);
  const PackageView out(output);
  const auto sourceSlides = in.slides();
  const auto outputSlides = out.slides();
  ASSERT_EQ(outputSlides.size(), 7u);
  // Every part of the source that holds a jump, and its twin in a copy.
  auto jumpsOf = [](const PackageView& view, const std::string& part) {
    std::map<std::string, std::string> jumps;
    for (const auto& rel : view.rels(part)) {
      if (rel.type == kSlideRel) jumps[rel.id] = rel.part;
    }
    return jumps;
  };
  int checked = 0;
  for (std::size_t copy = 0; copy < 2; ++copy) {
    // The output index of this copy's first slide: 1 for the first copy and 4 for the second.
    const std::size_t first = 1 + copy * sourceSlides.size();
    // Maps a source slide to the slide at the same position in this copy. For example, source
    // slide 3 in the second copy becomes outputSlides[4 + 2], which is outputSlides[6].
    auto copyOf = [&](const std::string& sourceSlide) {
      const auto at = std::find(sourceSlides.begin(), sourceSlides.end(), sourceSlide);
      return outputSlides[first + static_cast<std::size_t>(at - sourceSlides.begin())];
    };
    for (std::size_t i = 0; i < sourceSlides.size(); ++i) {
      const std::string& from = sourceSlides[i];
      const std::string& to = outputSlides[first + i];
      std::vector<std::pair<std::string, std::string>> holders = {{from, to}};
      // Checks the slide itself, plus its notes and diagram data when the source slide has them.
      // The output counterpart is found by following the same relationship kind from the output
      // slide.
      for (const char* kind : {"notesSlide", "diagramData"}) {
        if (!in.related(from, kind).empty())
          holders.emplace_back(in.related(from, kind), out.related(to, kind));
      }
      for (const auto& [sourcePart, outputPart] : holders) {
        SCOPED_TRACE(sourcePart + " -> " + outputPart);
        const auto expected = jumpsOf(in, sourcePart);
        const auto actual = jumpsOf(out, outputPart);
        for (const auto& [id, target] : expected) {
          // Each jump keeps its relationship id and must point into the same copy, never into the
          // other copy or the plain slide.
          ASSERT_EQ(actual.count(id), 1u) << id;
          EXPECT_EQ(actual.at(id), copyOf(target)) << id;
          if (id.rfind("rIdJ", 0) == 0) {  // the notes' own link to their slide is named by no element
            EXPECT_NE(out.content(outputPart).find("r:id=\"" + id + "\""), std::string::npos) << id;
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked,
            2 * 7);  // each copy: 4 on slides, 1 in notes, 1 in diagram data, plus the notes' own slide
}

// A jump to a slide that does not come along goes, with every element that
// names it: no reference is left dangling.
TEST_F(AppendedDeckTest, AJumpToASlideLeftBehindGoesWithItsReferences) {
  // This case does not use the join. It copies only slide 1 by hand, so slide 2, the target of
  // rIdJ1, is left behind.
  deckbuilder::DeckBuilder deck("Partial");
  deck.addSlide(deckbuilder::SlideSpec());
  deck.addSlide(deckbuilder::SlideSpec());
  const std::string source = build(deck, [](std::vector<deckbuilder::PackagePart>& parts) {
    replaceIn(partOf(parts, "ppt/slides/slide1.xml"), "</p:spTree>",
              jumpShape(90, "rIdJ1", "rIdJ2") + "</p:spTree>");
    addRelationship(partOf(parts, "ppt/slides/_rels/slide1.xml.rels"), "rIdJ1", kSlideRel, "slide2.xml");
    addRelationship(partOf(parts, "ppt/slides/_rels/slide1.xml.rels"), "rIdJ2", kSlideRel, "slide1.xml");
  });
  const std::string plain = plainDeck();
  auto from = open(source);
  auto target = open(plain);
  from->slides()->item(1)->copy();
  target->slides()->paste(automation::kPasteAtEnd);
  const std::string output = temp_.file("partial.pptx");
  target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
  expectNoNewProblems(output, {source, plain});
  const PackageView out(output);
  const std::string pasted = out.slides()[1];
  std::map<std::string, std::string> rels;
  for (const auto& rel : out.rels(pasted)) rels[rel.id] = rel.part;
  // The jump to the slide left behind must be gone both as a relationship and as any r:id that
  // names it. The button shape must stay, and the self-jump rIdJ2 must now point at the pasted
  // slide itself.
  EXPECT_EQ(rels.count("rIdJ1"), 0u);
  EXPECT_EQ(out.content(pasted).find("rIdJ1"), std::string::npos);
  EXPECT_NE(out.content(pasted).find("actionButtonForwardNext"), std::string::npos)
      << "the button itself stays";
  EXPECT_EQ(rels["rIdJ2"], pasted);
}

// A section's name and the ids of its slides, in document order.
struct Section {
  std::string name;
  std::vector<long> slides;
};

// Reads every section of the presentation part in document order, with the slide ids it lists. A
// section id seen twice is recorded as a failure, since sections must be told apart.
std::vector<Section> sectionsOf(const PackageView& view) {
  pugi::xml_document presentation;
  EXPECT_TRUE(presentation.load_string(view.content(view.presentation()).c_str()));
  std::vector<Section> sections;
  std::set<std::string> ids;
  for (const pugi::xpath_node& found :
       presentation.select_nodes("//*[local-name()='sectionLst']/*[local-name()='section']")) {
    Section section{found.node().attribute("name").value(), {}};
    EXPECT_TRUE(ids.insert(found.node().attribute("id").value()).second) << "two sections share an id";
    for (const pugi::xpath_node& slide : found.node().select_nodes(".//*[local-name()='sldId']")) {
      section.slides.push_back(slide.node().attribute("id").as_llong());
    }
    sections.push_back(section);
  }
  return sections;
}

// The path starts at the root element, so only the main slide list is read and not the sldId
// entries nested inside the section lists.
std::vector<long> slideIdsOf(const PackageView& view) {
  pugi::xml_document presentation;
  EXPECT_TRUE(presentation.load_string(view.content(view.presentation()).c_str()));
  std::vector<long> ids;
  for (const pugi::xpath_node& found :
       presentation.select_nodes("/*/*[local-name()='sldIdLst']/*[local-name()='sldId']")) {
    ids.push_back(found.node().attribute("id").as_llong());
  }
  return ids;
}

// The extLst of a presentation part that puts its slides into sections, each
// given as a name and the slide ids it holds.
std::string sectionsXml(const std::vector<Section>& sections) {
  // Each section id is a fixed prefix followed by 10 + n, giving the 12-digit last group of a
  // GUID. The first three sections get ...0C10, ...0C11 and ...0C12, so no two sections in one
  // list share an id.
  std::string xml =
      "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst "
      "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\">";
  int n = 0;
  for (const Section& section : sections) {
    xml += "<p14:section name=\"" + section.name + "\" id=\"{6A3C4E2B-1D0F-4B8A-9C7E-5F3D2A1B0C" +
           std::to_string(10 + n++) + "}\"><p14:sldIdLst>";
    for (long id : section.slides) xml += "<p14:sldId id=\"" + std::to_string(id) + "\"/>";
    xml += "</p14:sldIdLst></p14:section>";
  }
  return xml + "</p14:sectionLst></p:ext></p:extLst>";
}

// An appended deck's sections come along with their names (repeated names
// too), once for each copy of the deck; the target's own slides go into a
// first "Default Section" when the target had none, a deck without sections
// into one named after its file, and every slide is in exactly one section.
TEST_F(AppendedDeckTest, SectionsComeAlongWithTheirNames) {
  // Slide ids 256, 257 and 258 are taken to be the ids that the builder gives the three slides.
  // The name "Intro" is used twice on purpose, to check that repeated names survive.
  deckbuilder::DeckBuilder deck("Sectioned");
  for (int i = 0; i < 3; ++i) deck.addSlide(deckbuilder::SlideSpec());
  const std::string source = build(deck, [](std::vector<deckbuilder::PackagePart>& parts) {
    replaceIn(partOf(parts, "ppt/presentation.xml"), "</p:presentation>",
              sectionsXml({{"Intro", {256}}, {"Details", {257}}, {"Intro", {258}}}) + "</p:presentation>");
  });
  deckbuilder::DeckBuilder unsectioned("Unsectioned");
  unsectioned.addSlide(deckbuilder::SlideSpec());
  const std::string other = build(unsectioned);
  // The output has 1 + 3 + 3 + 1 slides, which is 8. The expected sections are one for the plain
  // target, three per copy of the source, and one for "Unsectioned".
  const std::string output = join(plainDeck(), {source, source, other});
  const PackageView out(output);
  const auto ids = slideIdsOf(out);
  ASSERT_EQ(ids.size(), 8u);
  const auto sections = sectionsOf(out);
  std::vector<std::string> names;
  std::vector<long> covered;
  for (const Section& section : sections) {
    names.push_back(section.name);
    covered.insert(covered.end(), section.slides.begin(), section.slides.end());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Default Section", "Intro", "Details", "Intro", "Intro",
                                             "Details", "Intro", "Unsectioned"}));
  // Joining the sections' lists in order must give the show order exactly. This rules out a slide
  // that is missing, listed twice or out of place.
  EXPECT_EQ(covered, ids) << "every slide in one section, in show order";
  ASSERT_EQ(sections.size(), 8u);
  EXPECT_EQ(sections[0].slides, std::vector<long>{ids[0]});
  EXPECT_EQ(sections[6].slides, std::vector<long>{ids[6]});
  EXPECT_EQ(sections[7].slides, std::vector<long>{ids[7]})
      << "a deck without sections gets one of its own, named after its file";
}

// An embedded font that an appended slide uses comes along with its part
// (once, whatever the number of copies), one it does not use stays behind;
// custom shows come along for each copy of their deck, their slide lists
// pointing at that copy's slides, a taken name getting " (2)".
TEST_F(AppendedDeckTest, EmbeddedFontsAndCustomShowsComeAlong) {
  // The bytes are not a real font; they only have to come through unchanged.
  const std::string fontBytes = "fake font bytes for Deckweld Sans";
  deckbuilder::DeckBuilder deck("Shows");
  for (int i = 0; i < 3; ++i) deck.addSlide(deckbuilder::SlideSpec());
  const std::string source = build(deck, [&](std::vector<deckbuilder::PackagePart>& parts) {
    std::string& presentation = partOf(parts, "ppt/presentation.xml");
    std::vector<std::string> slideRels;
    // Collects the slide relationship ids in show order, so that custom shows can name the slides.
    static const std::regex slideEntry("<p:sldId id=\"[0-9]+\" r:id=\"([^\"]+)\"/>");
    for (auto it = std::sregex_iterator(presentation.begin(), presentation.end(), slideEntry);
         it != std::sregex_iterator(); ++it) {
      slideRels.push_back((*it)[1]);
    }
    ASSERT_EQ(slideRels.size(), 3u);
    const auto notesSize = presentation.find("<p:notesSz");
    ASSERT_NE(notesSize, std::string::npos);
    // The font list and custom show list are inserted right after the self-closing notesSz
    // element, which is where the presentation schema's element order puts them.
    const auto afterNotesSize = presentation.find("/>", notesSize) + 2;
    presentation.insert(
        afterNotesSize,
        "<p:embeddedFontLst><p:embeddedFont><p:font typeface=\"Deckweld Sans\"/><p:regular r:id=\"rIdF1\"/>"
        "</p:embeddedFont><p:embeddedFont><p:font typeface=\"Unused Face\"/><p:regular r:id=\"rIdF2\"/>"
        "</p:embeddedFont></p:embeddedFontLst><p:custShowLst><p:custShow name=\"Highlights\" id=\"0\">"
        "<p:sldLst><p:sld r:id=\"" +
            slideRels[2] + "\"/><p:sld r:id=\"" + slideRels[0] +
            "\"/></p:sldLst></p:custShow></p:custShowLst>");
    replaceIn(presentation, "<p:presentation ", "<p:presentation embedTrueTypeFonts=\"1\" ");
    std::string& rels = partOf(parts, "ppt/_rels/presentation.xml.rels");
    const std::string font = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
    // Two embedded faces, of which only "Deckweld Sans" is used by a slide. The second face exists
    // to show that an unused font stays behind.
    addRelationship(rels, "rIdF1", font, "fonts/font1.fntdata");
    addRelationship(rels, "rIdF2", font, "fonts/font2.fntdata");
    parts.push_back({"ppt/fonts/font1.fntdata", fontBytes});
    parts.push_back({"ppt/fonts/font2.fntdata", "another face"});
    // A Default entry by extension covers both .fntdata parts.
    replaceIn(partOf(parts, "[Content_Types].xml"), "</Types>",
              "<Default Extension=\"fntdata\" ContentType=\"application/x-fontdata\"/></Types>");
    // The second slide sets a run in the embedded face.
    replaceIn(
        partOf(parts, "ppt/slides/slide2.xml"), "</p:spTree>",
        "<p:sp><p:nvSpPr><p:cNvPr id=\"90\" name=\"Face\"/><p:cNvSpPr "
        "txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\">"
        "<a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\">"
        "<a:latin typeface=\"Deckweld Sans\"/></a:rPr><a:t>Set in its "
        "face</a:t></a:r></a:p></p:txBody></p:sp>"
        "</p:spTree>");
  });
  // The source is appended twice to check that the used font comes along only once.
  const std::string output = join(plainDeck(), {source, source});
  const PackageView out(output);
  pugi::xml_document presentation;
  ASSERT_TRUE(presentation.load_string(out.content(out.presentation()).c_str()));
  std::map<std::string, std::string> relTargets;
  for (const auto& rel : out.rels(out.presentation())) relTargets[rel.id] = rel.part;

  const auto fonts = presentation.select_nodes("//*[local-name()='embeddedFont']");
  // Only the used face may be listed, and only once.
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_STREQ(
      fonts.first().node().select_node("*[local-name()='font']").node().attribute("typeface").value(),
      "Deckweld Sans");
  // The font's regular relationship is resolved through the presentation part's relationships. The
  // part it reaches must exist and hold the source bytes unchanged.
  const std::string fontPart = relTargets
      [fonts.first().node().select_node("*[local-name()='regular']").node().attribute("r:id").value()];
  ASSERT_TRUE(out.has(fontPart)) << fontPart;
  EXPECT_EQ(out.content(fontPart), fontBytes);
  EXPECT_STREQ(presentation.document_element().attribute("embedTrueTypeFonts").value(), "1");

  const auto outputSlides = out.slides();
  ASSERT_EQ(outputSlides.size(), 7u);
  const auto shows = presentation.select_nodes("//*[local-name()='custShow']");
  // One custom show per copy. The second copy's show takes the name "Highlights (2)" because
  // "Highlights" is already taken.
  ASSERT_EQ(shows.size(), 2u);
  std::set<std::string> showIds;
  for (std::size_t copy = 0; copy < 2; ++copy) {
    const pugi::xml_node show = shows[copy].node();
    EXPECT_EQ(std::string(show.attribute("name").value()), copy == 0 ? "Highlights" : "Highlights (2)");
    showIds.insert(show.attribute("id").value());
    std::vector<std::string> listed;
    for (const pugi::xpath_node& slide : show.select_nodes(".//*[local-name()='sld']")) {
      listed.push_back(relTargets[slide.node().attribute("r:id").value()]);
    }
    // The copy's first slide index: 1 for the first copy and 4 for the second. The expected list
    // is its third slide then its first, so [3, 1] for the first copy and [6, 4] for the second.
    const std::size_t first = 1 + copy * 3;
    EXPECT_EQ(listed, (std::vector<std::string>{outputSlides[first + 2], outputSlides[first]}));
  }
  // The two shows must also have different ids.
  EXPECT_EQ(showIds.size(), 2u);
}

}  // namespace
}  // namespace deckweld::engine::testing

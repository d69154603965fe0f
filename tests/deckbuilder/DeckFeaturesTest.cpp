// Decks with links, media, review comments, another main part kind or the
// Strict vocabulary hold together as the independent package checker sees
// them, and say what they were asked to say. The engine tests compare a join's
// problems with its inputs' problems, so an input that is already faulty would
// hide a fault: every deck here must have none.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/support/PackageCheck.h"
#include "tests/support/TempFolder.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::deckbuilder {
namespace {

// Slide 1 carries an external link whose text and address both hold an ampersand, plus jumps to
// itself and to slide 2. The second slide exists, so both jumps resolve.
DeckBuilder linked() {
  DeckBuilder deck("Linked");
  deck.addSlide(SlideSpec()
                    .withLink("Harbour & docks", "https://example.com/a?b=1&c=2")
                    .withJumpTo(1, "Here")
                    .withJumpTo(2, "There"));
  deck.addSlide(SlideSpec());
  return deck;
}

// The same video on slides 1 and 2 is expected as one media1.mp4 that both point at, and the audio
// as media2.wav. Slide 1 also holds a picture beside its video.
DeckBuilder withMedia() {
  DeckBuilder deck("Media");
  deck.addSlide(SlideSpec().withMedia(MediaSpec::video()).withPicture(PictureSpec::drawn(20, 20)));
  deck.addSlide(SlideSpec().withMedia(MediaSpec::video()));
  deck.addSlide(SlideSpec().withMedia(MediaSpec::audio("sound bytes", "wav")));
  return deck;
}

// Ann writes one comment and Bob two, on slides 1 and 3. Authors take ids 0 and 1 in order of
// first appearance, and each author's comments are numbered across the deck. So Bob's comment on
// slide 3 has idx 2, and his lastIdx is 2.
DeckBuilder commented() {
  DeckBuilder deck("Commented");
  deck.addSlide(SlideSpec().withComment("Ann", "first <note>").withComment("Bob", "second"));
  deck.addSlide(SlideSpec());
  deck.addSlide(SlideSpec().withComment("Bob", "third"));
  return deck;
}

// One slide with a chart, notes and an external link, so each kind and vocabulary is tried on
// parts beyond the slide itself.
DeckBuilder ofKind(DeckKind kind, bool strict) {
  DeckBuilder deck("Kind");
  deck.setKind(kind);
  deck.setStrict(strict);
  deck.addSlide(SlideSpec().withChart().withNotes("Notes").withLink("Out", "https://example.com/"));
  return deck;
}

// Presentation-level lists: custom shows and a link that plays one, sections
// (one empty), an embedded typeface, text defaults, notes on the master and a
// layout, and slide ids at the top of their range.
DeckBuilder listed() {
  DeckBuilder deck("Listed");
  DesignSpec design;
  design.masterTextBox = "Master note";
  // layouts[1] is the second layout, which is why the expectations look for the text in
  // slideLayout2.xml.
  design.layouts[1].textBox = "Layout note";
  deck.setDefaultDesign(design);
  // With two slides starting at 2147483646, the second takes 2147483647, the top of the range the
  // function's comment names.
  deck.setFirstSlideId(2147483646);
  deck.setTextDefaults({2400, 0x336699, "Courier New", "ctr"});
  deck.embedFont({"Deckweld Sans", {{"regular", "regular face"}, {"bold", "bold face"}}});
  // Show and section members are slide numbers counted from 1. The shows take ids 0 and 1 in the
  // order added, and withShowLink(1, true) on slide 1 plays the second show and returns.
  deck.addCustomShow({"Short", {2}});
  deck.addCustomShow({"Both", {2, 1}});
  deck.addSlide(SlideSpec().withLayout(1).withShowLink(1, true));
  deck.addSlide(SlideSpec());
  // Sections are added after the slides. The middle one is empty and must still be written, with
  // an empty slide list.
  deck.addSection({"Start", {1}});
  deck.addSection({"Nothing yet", {}});
  deck.addSection({"End", {2}});
  return deck;
}

// One deck to build, save and check: the builder function, the texts each part must contain, and
// whether the package checker can read it.
struct FeatureCase {
  const char* name;
  std::function<DeckBuilder()> build;
  std::map<std::string, std::vector<std::string>> expected;  // part -> texts it holds
  bool transitional = true;  // the checker reads the transitional vocabulary only
};

void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

class DeckFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(DeckFeatures, HoldTogetherAndSayWhatWasAsked) {
  const testsupport::TempFolder folder("deckbuilder-features");
  const std::string path = folder.file("deck.pptx");
  // The build runs inside the test, so each case gets a fresh deck saved in its own temporary
  // folder.
  GetParam().build().save(path);
  if (GetParam().transitional) {
    // Each problem the checker reports is a separate failure, since every deck here must have
    // none.
    for (const auto& problem : testsupport::checkPackage(path)) ADD_FAILURE() << problem;
  }
  const testsupport::PackageView view(path);
  for (const auto& [part, texts] : GetParam().expected) {
    ASSERT_TRUE(view.has(part)) << part;
    for (const auto& text : texts)
      EXPECT_NE(view.content(part).find(text), std::string::npos) << part << ": " << text;
  }
}

// Prefix of the transitional relationship types; the Media case appends "video" and "audio" to it.
const char* kOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Cases are named by their name field. Strict switches the checker off through its last field, and
// its core-properties type keeps the package namespace that both vocabularies share.
INSTANTIATE_TEST_SUITE_P(
    Decks, DeckFeatures,
    ::testing::Values(
        FeatureCase{
            "Links",
            linked,
            {{"ppt/slides/_rels/slide1.xml.rels",
              {"Target=\"https://example.com/a?b=1&amp;c=2\" TargetMode=\"External\"",
               "Target=\"slide1.xml\"", "Target=\"slide2.xml\""}},
             {"ppt/slides/slide1.xml", {"action=\"ppaction://hlinksldjump\"", "Harbour &amp; docks"}}}},
        FeatureCase{"Media",
                    withMedia,
                    {{"ppt/slides/_rels/slide1.xml.rels",
                      {std::string(kOffice) + "video\" Target=\"../media/media1.mp4\"",
                       "relationships/media\" Target=\"../media/media1.mp4\""}},
                     {"ppt/slides/_rels/slide2.xml.rels", {"Target=\"../media/media1.mp4\""}},
                     {"ppt/slides/_rels/slide3.xml.rels",
                      {std::string(kOffice) + "audio\" Target=\"../media/media2.wav\""}},
                     {"ppt/slides/slide1.xml", {"<a:videoFile r:link=", "<p14:media "}},
                     {"ppt/slides/slide3.xml", {"<a:audioFile r:link="}},
                     {"[Content_Types].xml", {"Extension=\"mp4\" ContentType=\"video/mp4\"", "audio/wav"}},
                     {"ppt/media/media1.mp4", {"deckweld video"}}}},
        FeatureCase{
            "Comments",
            commented,
            {{"ppt/commentAuthors.xml",
              {"id=\"0\" name=\"Ann\" initials=\"A\" lastIdx=\"1\"",
               "id=\"1\" name=\"Bob\" initials=\"B\" lastIdx=\"2\""}},
             {"ppt/comments/comment1.xml",
              {"authorId=\"0\"", "first &lt;note&gt;",
               "<p:cm authorId=\"1\" dt=\"2021-08-31T12:00:00.000\" idx=\"1\""}},
             {"ppt/comments/comment3.xml", {"<p:cm authorId=\"1\" dt=\"2021-08-31T12:00:00.000\" idx=\"2\""}},
             {"ppt/_rels/presentation.xml.rels", {"commentAuthors\" Target=\"commentAuthors.xml\""}}}},
        FeatureCase{
            "Macros",
            [] { return ofKind(DeckKind::MacroPresentation, false); },
            {{"[Content_Types].xml",
              {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml",
               "Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\""}},
             {"ppt/_rels/presentation.xml.rels", {"relationships/vbaProject\" Target=\"vbaProject.bin\""}},
             {"ppt/vbaProject.bin", {"deckweld macros"}}}},
        FeatureCase{
            "Lists",
            listed,
            {{"ppt/presentation.xml",
              {"embedTrueTypeFonts=\"1\"", "<p:sldId id=\"2147483646\"", "<p:sldId id=\"2147483647\"",
               "<p:embeddedFont><p:font typeface=\"Deckweld Sans\"/><p:regular r:id=",
               "<p:custShow name=\"Short\" id=\"0\">", "<p:custShow name=\"Both\" id=\"1\">",
               "<a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\"><a:solidFill><a:srgbClr val=\"336699\"/>",
               "<p14:section name=\"Nothing yet\"", "<p14:sldIdLst></p14:sldIdLst>",
               "<p14:sldId id=\"2147483647\"/>"}},
             {"ppt/slides/slide1.xml", {"action=\"ppaction://customshow?id=1&amp;return=true\""}},
             {"ppt/slideMasters/slideMaster1.xml", {"name=\"Master Note\"", "Master note"}},
             {"ppt/slideLayouts/slideLayout2.xml", {"name=\"Layout Note\"", "Layout note"}},
             {"ppt/fonts/font2.fntdata", {"bold face"}},
             {"[Content_Types].xml", {"Extension=\"fntdata\" ContentType=\"application/x-fontdata\""}}}},
        FeatureCase{"Show",
                    [] { return ofKind(DeckKind::Show, false); },
                    {{"[Content_Types].xml", {"presentationml.slideshow.main+xml"}}}},
        FeatureCase{"Template",
                    [] { return ofKind(DeckKind::Template, false); },
                    {{"[Content_Types].xml", {"presentationml.template.main+xml"}}}},
        FeatureCase{
            "Strict",
            [] { return ofKind(DeckKind::Presentation, true); },
            {{"_rels/.rels",
              {"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
               "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties",
               "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"}},
             {"ppt/presentation.xml",
              {"conformance=\"strict\"", "xmlns:p=\"http://purl.oclc.org/ooxml/presentationml/main\"",
               "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\""}},
             {"ppt/charts/chart1.xml", {"http://purl.oclc.org/ooxml/drawingml/chart"}},
             {"[Content_Types].xml", {"presentationml.presentation.main+xml"}}},
            false}),
    [](const ::testing::TestParamInfo<FeatureCase>& param) { return std::string(param.param.name); });

// Nothing of the transitional vocabulary is left in a Strict deck but what
// packaging shares with it.
TEST(DeckFeaturesStrict, NoTransitionalNamespaceIsLeft) {
  // Builds the deck the Strict case uses and reads its parts straight from parts(), without
  // saving.
  for (const auto& part : ofKind(DeckKind::Presentation, true).parts()) {
    // find, rather than a suffix test, keeps any name containing .xml or .rels, which includes the
    // content types part and every relationships part. Parts such as .xlsx or .bin are skipped.
    if (part.name.find(".xml") == std::string::npos && part.name.find(".rels") == std::string::npos) continue;
    // The package namespace on the same host is not listed, so the core-properties relationship
    // type may stay.
    for (const char* transitional :
         {"schemas.openxmlformats.org/presentationml", "schemas.openxmlformats.org/drawingml",
          "schemas.openxmlformats.org/officeDocument"}) {
      EXPECT_EQ(part.bytes.find(transitional), std::string::npos) << part.name << " holds " << transitional;
    }
  }
}

// A one-slide deck asked to jump to slide 2 is refused when parts() builds the package.
TEST(DeckFeaturesLinks, AJumpToASlideTheDeckDoesNotHaveIsRefused) {
  DeckBuilder deck("Bad");
  deck.addSlide(SlideSpec().withJumpTo(2));
  EXPECT_THROW(deck.parts(), std::invalid_argument);
}

}  // namespace
}  // namespace deckweld::deckbuilder

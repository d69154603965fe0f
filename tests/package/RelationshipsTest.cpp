// A part's relationships as read from and written to its ".rels" part:
// internal targets resolved against the part that holds them, external ones
// and unresolvable ones kept as written, new ids that never reuse a taken one.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/package/Relationships.h"

namespace deckweld::engine {
namespace {

constexpr const char* kSlide = "/ppt/slides/slide1.xml";
constexpr const char* kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Wraps relationship elements in a Relationships root carrying its namespace; the OtherRoot case
// shows load refuses a document whose root is anything else.
std::string relsXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// Builds one Relationship element. The target is pasted in as it is, so callers pass it already
// XML-escaped. TargetMode="External" is added only when external is set.
std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

// One row of the target table: the Target attribute as written, what load resolves it to, and what
// serialize writes back for it.
struct TargetCase {
  const char* name;
  const char* type;
  const char* target;  // as it stands in the XML (escaped)
  bool external;
  const char* targetPart;  // "" when nothing is resolved
  const char* rewritten;   // the Target attribute written back (escaped)
};

class RelationshipTargetTest : public ::testing::TestWithParam<TargetCase> {};

// Loads a single relationship from kSlide and checks what it resolved to. It then forces a rewrite
// and reloads the output, so the round trip must leave the destination unchanged.
TEST_P(RelationshipTargetTest, ReadAndWrittenBack) {
  const TargetCase& c = GetParam();
  Relationships rels;
  rels.load(kSlide, relsXml(relationship("rId1", c.type, c.target, c.external)));
  ASSERT_EQ(rels.all().size(), 1u);
  const Relationship& read = rels.all().front();
  EXPECT_EQ(read.external, c.external);
  EXPECT_EQ(read.targetPart, c.targetPart);

  // A load alone leaves changed() false, as the retarget test shows. Marking the relationships
  // makes serialize write them, so the AbsoluteWrittenRelative and DotSegments cases come back in
  // their rewritten form.
  rels.markChanged();
  const std::string written = rels.serialize(kSlide);
  // The leading space and the closing quote make the search match a whole Target attribute, not
  // another name ending in Target or a longer value.
  EXPECT_NE(written.find(std::string(" Target=\"") + c.rewritten + "\""), std::string::npos) << written;
  // TargetMode must appear exactly when the case is external, in both directions.
  EXPECT_EQ(written.find("TargetMode") != std::string::npos, c.external) << written;

  // Read again, the relationship leads where it led.
  Relationships again;
  again.load(kSlide, written);
  ASSERT_EQ(again.all().size(), 1u);
  EXPECT_EQ(again.all().front().targetPart, read.targetPart);
  EXPECT_EQ(again.all().front().external, read.external);
  // Resolved internal targets are compared only through targetPart, since their text may change:
  // "/ppt/media/image1.png" is written as "../media/image1.png". External and unresolved ones must
  // come back with the exact text.
  if (read.external || read.targetPart.empty()) {
    EXPECT_EQ(again.all().front().target, read.target);
  }
}

// Internal targets resolve from /ppt/slides/, so "../media/image1.png" climbs to /ppt and gives
// /ppt/media/image1.png. targetPart holds the unescaped name (%20 becomes a space, &amp; becomes
// &), and escaping returns on write. External targets, a path that climbs above the package and a
// malformed percent escape resolve to nothing and are kept as written.
INSTANTIATE_TEST_SUITE_P(
    Targets, RelationshipTargetTest,
    ::testing::Values(
        TargetCase{"Relative", kImageType, "../media/image1.png", false, "/ppt/media/image1.png",
                   "../media/image1.png"},
        TargetCase{"AbsoluteWrittenRelative", kImageType, "/ppt/media/image1.png", false,
                   "/ppt/media/image1.png", "../media/image1.png"},
        TargetCase{"DotSegmentsWrittenFolded", kImageType, "./../media/./image1.png", false,
                   "/ppt/media/image1.png", "../media/image1.png"},
        TargetCase{"EscapedName", kImageType, "../media/my%20image.png", false, "/ppt/media/my image.png",
                   "../media/my%20image.png"},
        TargetCase{"AmpersandInTheName", kImageType, "../media/a&amp;b.png", false, "/ppt/media/a&b.png",
                   "../media/a&amp;b.png"},
        TargetCase{"ExternalWebAddress", kHyperlinkType, "https://example.com/a?b=1&amp;c=2#top", true, "",
                   "https://example.com/a?b=1&amp;c=2#top"},
        TargetCase{"ExternalThatLooksLikeAPart", kImageType, "../media/image1.png", true, "",
                   "../media/image1.png"},
        TargetCase{"ExternalFile", kHyperlinkType, "file:///C:/Decks/Other%20deck.pptx", true, "",
                   "file:///C:/Decks/Other%20deck.pptx"},
        TargetCase{"InternalOutsideThePackage", kImageType, "../../../evil.png", false, "",
                   "../../../evil.png"},
        TargetCase{"InternalMalformedEscape", kImageType, "../media/50%.png", false, "", "../media/50%.png"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Type names from the strict vocabulary map to the same RelType as the transitional ones, and the
// stored type string is replaced by its transitional form.
TEST(RelationshipsTest, TheStrictVocabularyIsReadAsTransitional) {
  Relationships rels;
  rels.load(
      kSlide,
      relsXml(relationship("rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/slideLayout",
                           "../slideLayouts/slideLayout1.xml") +
              relationship("rId2", "http://purl.oclc.org/ooxml/officeDocument/relationships/image",
                           "../media/image1.png")));
  // find returns a pointer, null for an unknown id as the id test shows. Both ids here were
  // loaded, so the pointer is not null.
  EXPECT_EQ(rels.find("rId1")->kind, RelType::SlideLayout);
  EXPECT_EQ(rels.find("rId1")->type,
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout");
  EXPECT_EQ(rels.find("rId2")->kind, RelType::Image);
}

TEST(RelationshipsTest, NewIdsNeverReuseATakenOne) {
  Relationships rels;
  // Only rId1 and rId5 count as numbered ids. rIdLogo, the twenty-digit rId999… and rId6x are not
  // taken as numbers, so the next id is 5 + 1, giving rId6.
  rels.load(kSlide, relsXml(relationship("rId1", kImageType, "../media/a.png") +
                            relationship("rId5", kImageType, "../media/b.png") +
                            relationship("rIdLogo", kImageType, "../media/c.png") +
                            relationship("rId99999999999999999999", kImageType, "../media/d.png") +
                            relationship("rId6x", kImageType, "../media/e.png")));
  const std::string added = rels.add(RelType::Image, "/ppt/media/f.png");
  EXPECT_EQ(added, "rId6");
  // An id freed by a removal is not handed out again: a reference left
  // somewhere to the removed one must not find another target.
  rels.remove(added);
  // After rId6 and rId5 are removed, only rId1 is left among the numbered ids, yet the next id is
  // rId7: one past the highest id ever taken, not one past the live ones.
  rels.remove("rId5");
  const std::string next = rels.add(RelType::Image, "/ppt/media/g.png");
  EXPECT_EQ(next, "rId7");
  EXPECT_EQ(rels.find(next)->targetPart, "/ppt/media/g.png");
  EXPECT_EQ(rels.find("rId5"), nullptr);
  // The non-numeric id stays present and resolved through the adds and removals around it.
  EXPECT_EQ(rels.find("rIdLogo")->targetPart, "/ppt/media/c.png");
  // addAsIs keeps the id it is given, so an id already taken is refused with runtime_error, even a
  // non-numeric one.
  EXPECT_THROW(rels.addAsIs(Relationship{"rIdLogo", kImageType, RelType::Image, "x.png", false, "/x.png"}),
               std::runtime_error);
}

// The source /ppt/presentation.xml sits in /ppt. So the new target /ppt/slides/media/b c.png is
// written relative to that folder as slides/media/b%20c.png, with the space percent-escaped.
TEST(RelationshipsTest, ARetargetedRelationshipIsWrittenRelativeToItsSource) {
  Relationships rels;
  rels.load("/ppt/presentation.xml", relsXml(relationship("rId1", kImageType, "media/a.png")));
  EXPECT_FALSE(rels.changed());
  rels.retarget("rId1", "/ppt/slides/media/b c.png");
  EXPECT_TRUE(rels.changed());
  EXPECT_NE(rels.serialize("/ppt/presentation.xml").find("Target=\"slides/media/b%20c.png\""),
            std::string::npos);
}

// xml is a std::string because some cases build their document at run time with relsXml.
struct BadCase {
  const char* name;
  std::string xml;
};

class BadRelationshipsTest : public ::testing::TestWithParam<BadCase> {};

// Each malformed document must make load throw runtime_error.
TEST_P(BadRelationshipsTest, IsRefused) {
  Relationships rels;
  EXPECT_THROW(rels.load(kSlide, GetParam().xml), std::runtime_error);
}

// The cases refused are: a root other than Relationships, an element never closed, an empty Id,
// and two relationships that share rId1.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadRelationshipsTest,
    ::testing::Values(BadCase{"OtherRoot", "<Types/>"}, BadCase{"NotWellFormed", "<Relationships>"},
                      BadCase{"NoId", relsXml(relationship("", kImageType, "a.png"))},
                      BadCase{"TwoWithOneId", relsXml(relationship("rId1", kImageType, "a.png") +
                                                      relationship("rId1", kImageType, "b.png"))}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace deckweld::engine

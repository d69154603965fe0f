// Content types: the relationship type and content type tables, and the
// content types a package gives its parts (an Override by part name, letter
// case aside, before a Default by extension) kept through a save.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/package/Package.h"
#include "engine/package/RelationshipTypes.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/TempFolder.h"

namespace deckweld::engine {
namespace {

// Every type the engine acts on has its own URI, and the URI leads back to it:
// a typo or a copied line in the table would give a relationship the wrong kind.
TEST(RelationshipTypeTableTest, EveryTypeHasItsOwnUriThatLeadsBackToIt) {
  // Each URI is inserted once per type; insert reports false in its second member when the URI was
  // already there, which is how two types sharing one table entry show up.
  std::set<std::string> seen;
  // The loop covers the integer values from one past Other up to and including Thumbnail, so Other
  // itself is not round-tripped here and any type whose value lies outside that range is not
  // checked by this test.
  for (int value = static_cast<int>(RelType::Other) + 1; value <= static_cast<int>(RelType::Thumbnail);
       ++value) {
    const auto type = static_cast<RelType>(value);
    const std::string uri = relTypeUri(type);
    EXPECT_TRUE(seen.insert(uri).second) << uri << " stands for two types";
    // The round trip means the table must be one-to-one: if relTypeUri gave one type the URI of
    // another, relTypeOf would lead back to the other type and this check would fail.
    EXPECT_EQ(relTypeOf(uri), type) << uri;
  }
}

// One row: a label that becomes the gtest case name, a relationship type URI, and the type
// relTypeOf must give for it.
struct UriCase {
  const char* name;
  const char* uri;
  RelType type;
};

class RelationshipTypeOfTest : public ::testing::TestWithParam<UriCase> {};

TEST_P(RelationshipTypeOfTest, KnowsTheType) { EXPECT_EQ(relTypeOf(GetParam().uri), GetParam().type); }

// Several URIs may map to one type (hdphoto and the strict image URI both give Image), but the
// lookup is exact: a trailing slash, a capital letter or an empty string each falls to Other, just
// like an unknown URI.
INSTANTIATE_TEST_SUITE_P(
    Uris, RelationshipTypeOfTest,
    ::testing::Values(
        UriCase{"HdPhoto", "http://schemas.microsoft.com/office/2007/relationships/hdphoto", RelType::Image},
        UriCase{"StrictImage", "http://purl.oclc.org/ooxml/officeDocument/relationships/image",
                RelType::Image},
        UriCase{"MicrosoftMedia", "http://schemas.microsoft.com/office/2007/relationships/media",
                RelType::Media},
        UriCase{"ModernComments", "http://schemas.microsoft.com/office/2018/10/relationships/comments",
                RelType::ModernComments},
        UriCase{"CoreProperties",
                "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                RelType::CoreProperties},
        UriCase{"Unknown", "http://example.com/relationships/other", RelType::Other},
        UriCase{"TrailingSlash", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide/",
                RelType::Other},
        UriCase{"LetterCase", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/Slide",
                RelType::Other},
        UriCase{"Empty", "", RelType::Other}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// An extension without its dot, and the content type expected for it.
struct ExtensionCase {
  const char* extension;
  const char* contentType;
};

class ContentTypeForExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ContentTypeForExtensionTest, GivesTheKnownTypeOrOctetStream) {
  EXPECT_EQ(contentTypeForExtension(GetParam().extension), GetParam().contentType);
}

// jpg and jpeg share a type; "pn" is a prefix of "png" yet gets octet-stream, so the lookup
// matches whole extensions only, and unknown or empty extensions share the same octet-stream
// fallback.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ContentTypeForExtensionTest,
    ::testing::Values(
        ExtensionCase{"xml", "application/xml"},
        ExtensionCase{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        ExtensionCase{"png", "image/png"}, ExtensionCase{"jpg", "image/jpeg"},
        ExtensionCase{"jpeg", "image/jpeg"}, ExtensionCase{"emf", "image/x-emf"},
        ExtensionCase{"svg", "image/svg+xml"}, ExtensionCase{"mp4", "video/mp4"},
        ExtensionCase{"m4a", "audio/mp4"},
        ExtensionCase{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        ExtensionCase{"bin", "application/vnd.openxmlformats-officedocument.oleObject"},
        ExtensionCase{"fntdata", "application/x-fontdata"}, ExtensionCase{"xyz", "application/octet-stream"},
        ExtensionCase{"", "application/octet-stream"}, ExtensionCase{"pn", "application/octet-stream"}),
    [](const auto& testCase) {
      // gtest refuses an empty parameter name, so the empty extension is named "None"; every other
      // case is named by its extension, which works because each one here is only letters and
      // digits.
      return std::string(testCase.param.extension).empty() ? std::string("None")
                                                           : std::string(testCase.param.extension);
    });

// The expected answers of isPresentationMainType and isParsableXml for one content type string.
struct TypeCase {
  const char* contentType;
  bool presentationMain;
  bool parsable;
};

class ContentTypeKindTest : public ::testing::TestWithParam<TypeCase> {};

// Both predicates are checked on the same string, so each row pins down the pair of answers
// together.
TEST_P(ContentTypeKindTest, ToldApart) {
  EXPECT_EQ(isPresentationMainType(GetParam().contentType), GetParam().presentationMain);
  EXPECT_EQ(isParsableXml(GetParam().contentType), GetParam().parsable);
}

// The seven contenttype constants are both main and parsable; the wordprocessing main type is
// parsable but not a presentation main type; types without an XML suffix, bare "xml" and the empty
// string are neither. Cases are named by index because content types hold slashes, dots and plus
// signs.
INSTANTIATE_TEST_SUITE_P(
    Types, ContentTypeKindTest,
    ::testing::Values(
        TypeCase{contenttype::kPresentation, true, true}, TypeCase{contenttype::kSlideShow, true, true},
        TypeCase{contenttype::kTemplate, true, true}, TypeCase{contenttype::kMacroPresentation, true, true},
        TypeCase{contenttype::kMacroSlideShow, true, true}, TypeCase{contenttype::kMacroTemplate, true, true},
        TypeCase{contenttype::kAddIn, true, true},
        TypeCase{"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", false,
                 true},
        TypeCase{"application/vnd.openxmlformats-officedocument.presentationml.presentation", false, false},
        TypeCase{contenttype::kSlide, false, true}, TypeCase{"application/xml", false, true},
        TypeCase{"text/xml", false, true},
        TypeCase{"application/vnd.openxmlformats-officedocument.vmlDrawing", false, false},
        TypeCase{"image/png", false, false}, TypeCase{"application/vnd.ms-office.vbaProject", false, false},
        TypeCase{"xml", false, false}, TypeCase{"", false, false}),
    [](const auto& testCase) { return "Case" + std::to_string(testCase.index); });

// A package made by hand whose content types use every way of naming a part's
// type: Overrides and Defaults in another letter case than the names, a
// Default that is missing, a Default no part uses.
std::vector<testsupport::PackageEntry> mixedCasePackage() {
  // The std::string around kPresentation is needed because the first operand is a string literal,
  // and adding two pointers does not compile; after it the left side is a std::string, so kSlide
  // can be appended bare. Defaults XML and Png and the Override /PPT/Presentation.XML differ in
  // case from the entries, jpg and xyz have no Default, and wav matches no part.
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"Png\" ContentType=\"image/png\"/>"
      "<Default Extension=\"dat\" ContentType=\"application/x-own-data\"/>"
      "<Default Extension=\"wav\" ContentType=\"audio/x-unused\"/>"
      "<Override PartName=\"/PPT/Presentation.XML\" ContentType=\"" +
      std::string(contenttype::kPresentation) +
      "\"/>"
      "<Override PartName=\"/ppt/slides/slide1.xml\" ContentType=\"" +
      contenttype::kSlide +
      "\"/>"
      "<Override PartName=\"/ppt/media/image2.png\" ContentType=\"image/x-own-png\"/>"
      "</Types>";
  // The root relationships part, with one officeDocument relationship pointing at
  // ppt/presentation.xml.
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"ppt/presentation.xml\"/></Relationships>";
  const std::string presentation =
      "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>";
  // Entry names are zip names without the leading slash that part names carry; these tests check
  // only content types, never the bodies of these entries.
  return {{"[Content_Types].xml", types},
          {"_rels/.rels", rels},
          {"ppt/presentation.xml", presentation},
          {"ppt/slides/slide1.xml",
           "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"},
          {"ppt/custom.xml", "<x/>"},
          {"ppt/media/image1.PNG", "png"},
          {"ppt/media/image2.png", "png"},
          {"ppt/media/photo.jpg", "jpeg"},
          {"ppt/embeddings/data1.dat", "data"},
          {"ppt/embeddings/blob.xyz", "blob"}};
}

// A part name as looked up, with its leading slash, and the content type it must have both when
// read and after the save.
struct PartTypeCase {
  const char* part;
  const char* contentType;
};

class PackageContentTypeTest : public ::testing::TestWithParam<PartTypeCase> {
 protected:
  // Each test instance gets its own temporary folder, so every case writes and reads its own
  // mixed.pptx and saved.pptx.
  testsupport::TempFolder temp_{"deckweld-content-types"};
};

TEST_P(PackageContentTypeTest, ReadAndKeptThroughASave) {
  const std::string input = temp_.file("mixed.pptx");
  testsupport::writeZip(input, mixedCasePackage());
  const std::string output = temp_.file("saved.pptx");
  {
    // The inner block ends the package's lifetime before the saved file is opened again below.
    auto package = Package::open(input);
    Part* part = package->find(GetParam().part);
    // ASSERT stops the test here, since the next line would dereference a null part.
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->contentType(), GetParam().contentType) << "as read";
    package->save(output);
  }
  // Reading the written file back shows the content types were stored in the saved package, not
  // just kept in memory.
  auto saved = Package::open(output);
  Part* part = saved->find(GetParam().part);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->contentType(), GetParam().contentType) << "after the save";
  // A Default no part needs any more is not written.
  EXPECT_EQ(testsupport::PackageView(output).content("[Content_Types].xml").find("audio/x-unused"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PackageContentTypeTest,
    ::testing::Values(PartTypeCase{"/ppt/presentation.xml", contenttype::kPresentation},
                      PartTypeCase{"/ppt/slides/slide1.xml", contenttype::kSlide},
                      PartTypeCase{"/ppt/custom.xml", "application/xml"},
                      PartTypeCase{"/ppt/media/image1.PNG", "image/png"},
                      PartTypeCase{"/ppt/media/image2.png", "image/x-own-png"},
                      PartTypeCase{"/ppt/media/photo.jpg", "image/jpeg"},
                      PartTypeCase{"/ppt/embeddings/data1.dat", "application/x-own-data"},
                      PartTypeCase{"/ppt/embeddings/blob.xyz", "application/octet-stream"}),
    [](const auto& testCase) { return "Part" + std::to_string(testCase.index); });

}  // namespace
}  // namespace deckweld::engine

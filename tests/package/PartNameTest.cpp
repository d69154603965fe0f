// Part names: zip entry names taken in, relationship targets resolved against
// their source part and written back relative to it, relationships parts told
// by their names. Every case here is a name a hostile or merely unusual
// package can hold.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/package/PartName.h"

namespace deckweld::engine {
namespace {

// Renders an optional for failure messages: the value in quotes, or "nothing" when it is empty.
std::string shown(const std::optional<std::string>& value) {
  return value ? "\"" + *value + "\"" : "nothing";
}

// Test names from free text: letters and digits kept, everything else "_".
std::string caseName(const std::string& text) {
  std::string name;
  // The cast to unsigned char matters because std::isalnum on a negative char, such as a byte of a
  // UTF-8 sequence, is undefined. For example, "/ppt/slides/slide1.xml" becomes
  // "_ppt_slides_slide1_xml".
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// partName is empty when the entry must be refused.
struct EntryCase {
  const char* name;
  const char* entry;
  std::optional<std::string> partName;
};

class PartNameFromEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PartNameFromEntryTest, GivesThePartNameOrRefusesTheEntry) {
  const std::string entry = GetParam().entry;
  const auto name = partNameFromEntry(entry);
  EXPECT_EQ(name, GetParam().partName) << "entry \"" << entry << "\" gave " << shown(name);
  // For an accepted entry, entryNameOf must give back the exact zip name, so the mapping only adds
  // a leading slash and changes nothing else: "ppt/slides/slide1.xml" becomes
  // "/ppt/slides/slide1.xml" and back.
  if (name) {
    EXPECT_EQ(entryNameOf(*name), entry) << "the entry name does not come back";
  }
}

// Accepted names keep spaces and non-ASCII bytes as they are. Refused: the empty name, a leading
// or trailing slash, an empty segment, any "." or ".." segment (even one that would stay inside
// the package), a name ending in a dot, backslashes, and the bytes 0x01 and 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Entries, PartNameFromEntryTest,
    ::testing::Values(EntryCase{"Nested", "ppt/slides/slide1.xml", "/ppt/slides/slide1.xml"},
                      EntryCase{"AtTheRoot", "[Content_Types].xml", "/[Content_Types].xml"},
                      EntryCase{"RelationshipsPart", "ppt/_rels/presentation.xml.rels",
                                "/ppt/_rels/presentation.xml.rels"},
                      EntryCase{"NonAsciiKept", "ppt/media/B\xC3\xA4r.png", "/ppt/media/B\xC3\xA4r.png"},
                      EntryCase{"SpaceKept", "ppt/media/my image.png", "/ppt/media/my image.png"},
                      EntryCase{"Empty", "", std::nullopt},
                      EntryCase{"LeadingSlash", "/ppt/slides/slide1.xml", std::nullopt},
                      EntryCase{"FolderEntry", "ppt/slides/", std::nullopt},
                      EntryCase{"EmptySegment", "ppt//slide1.xml", std::nullopt},
                      EntryCase{"ClimbsOut", "../evil.xml", std::nullopt},
                      EntryCase{"ClimbsInside", "ppt/slides/../../evil.xml", std::nullopt},
                      EntryCase{"DotSegment", "ppt/./slide1.xml", std::nullopt},
                      EntryCase{"TrailingDot", "ppt/slides/slide1.", std::nullopt},
                      EntryCase{"Backslash", "ppt\\slides\\slide1.xml", std::nullopt},
                      EntryCase{"ControlCharacter", "ppt/slide\x01.xml", std::nullopt},
                      EntryCase{"Delete", "ppt/slide\x7F.xml", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Only A to Z are lowered; brackets, "@" and "_" stay as they are, so two names differing only in
// those characters keep separate keys.
TEST(PartKeyTest, FoldsAsciiLettersOnly) {
  EXPECT_EQ(partKey("/PPT/Slides/Slide1.XML"), "/ppt/slides/slide1.xml");
  EXPECT_EQ(partKey("/ppt/media/[Z]@_.png"), "/ppt/media/[z]@_.png");
  // Bytes of a UTF-8 sequence stay as they are (folding them would merge
  // names that differ).
  EXPECT_EQ(partKey("/ppt/\xC3\x84.png"), "/ppt/\xC3\x84.png");
}

// decoded is empty when the text must be refused.
struct DecodeCase {
  const char* name;
  const char* text;
  std::optional<std::string> decoded;
};

class PercentDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodeTest, DecodesOrRefuses) { EXPECT_EQ(percentDecode(GetParam().text), GetParam().decoded); }

// Hex digits are taken in either case, "%2F" decodes to a slash rather than being refused, and a
// "%" that is last, followed by one digit, or followed by a non-hex character makes the whole text
// refused.
INSTANTIATE_TEST_SUITE_P(
    Escapes, PercentDecodeTest,
    ::testing::Values(DecodeCase{"Plain", "slide1.xml", "slide1.xml"},
                      DecodeCase{"Space", "my%20image.png", "my image.png"},
                      DecodeCase{"BothCases", "%4a%4A", "JJ"}, DecodeCase{"Utf8", "B%C3%A4r", "B\xC3\xA4r"},
                      DecodeCase{"EscapedPercent", "50%25", "50%"}, DecodeCase{"Slash", "a%2Fb", "a/b"},
                      DecodeCase{"AtTheEnd", "a%41", "aA"}, DecodeCase{"LonePercent", "100%", std::nullopt},
                      DecodeCase{"OneDigit", "a%4", std::nullopt}, DecodeCase{"NotHex", "a%G1", std::nullopt},
                      DecodeCase{"SecondNotHex", "a%1x", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// resolved is empty when the target must be refused.
struct TargetCase {
  const char* name;
  const char* source;
  const char* target;
  std::optional<std::string> resolved;
};

class ResolveTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ResolveTargetTest, ResolvesAgainstTheSourcePart) {
  const auto resolved = resolveTarget(GetParam().source, GetParam().target);
  EXPECT_EQ(resolved, GetParam().resolved)
      << GetParam().target << " from " << GetParam().source << " gave " << shown(resolved);
}

// A source part whose folder is /ppt/slides, shared by most target cases below.
constexpr const char* kSlide = "/ppt/slides/slide1.xml";

// From kSlide, "../slideLayouts/slideLayout1.xml" starts at /ppt/slides, ".." leaves /ppt, giving
// /ppt/slideLayouts/slideLayout1.xml. Source "/" resolves against the package root. Going above
// the root is refused even if later segments come back in: three ".." from /ppt/slides already
// passes the root. Escaped slashes, backslashes and control bytes are refused just like their
// plain forms; a fragment or query is dropped, but a target that is only a fragment gives nothing.
// Letter case is kept.
INSTANTIATE_TEST_SUITE_P(
    Targets, ResolveTargetTest,
    ::testing::Values(
        TargetCase{"SameFolder", kSlide, "slide2.xml", "/ppt/slides/slide2.xml"},
        TargetCase{"SiblingFolder", kSlide, "../slideLayouts/slideLayout1.xml",
                   "/ppt/slideLayouts/slideLayout1.xml"},
        TargetCase{"SubFolder", "/ppt/presentation.xml", "slides/slide1.xml", "/ppt/slides/slide1.xml"},
        TargetCase{"FromThePackage", "/", "ppt/presentation.xml", "/ppt/presentation.xml"},
        TargetCase{"FromAPartAtTheRoot", "/main.xml", "media/a.png", "/media/a.png"},
        TargetCase{"Absolute", kSlide, "/ppt/media/image1.png", "/ppt/media/image1.png"},
        TargetCase{"AbsoluteFromThePackage", "/", "/docProps/core.xml", "/docProps/core.xml"},
        TargetCase{"DotSegmentsFolded", kSlide, "./.././media/./image1.png", "/ppt/media/image1.png"},
        TargetCase{"UpToTheRoot", kSlide, "../../docProps/thumbnail.jpeg", "/docProps/thumbnail.jpeg"},
        TargetCase{"DownAndUpAgain", kSlide, "a/b/../../slide2.xml", "/ppt/slides/slide2.xml"},
        TargetCase{"LetterCaseKept", kSlide, "../Media/Image1.PNG", "/ppt/Media/Image1.PNG"},
        TargetCase{"EscapedSpace", kSlide, "../media/my%20image.png", "/ppt/media/my image.png"},
        TargetCase{"EscapedUtf8", kSlide, "../media/B%C3%A4r.png", "/ppt/media/B\xC3\xA4r.png"},
        TargetCase{"FragmentDropped", kSlide, "slide3.xml#shape2", "/ppt/slides/slide3.xml"},
        TargetCase{"QueryDropped", kSlide, "slide3.xml?x=1", "/ppt/slides/slide3.xml"},
        TargetCase{"OnlyAFragment", kSlide, "#shape2", std::nullopt},
        TargetCase{"Empty", kSlide, "", std::nullopt},
        TargetCase{"ClimbsOutOfThePackage", kSlide, "../../../evil.xml", std::nullopt},
        TargetCase{"ClimbsOutFromThePackage", "/", "../evil.xml", std::nullopt},
        TargetCase{"AbsoluteClimbsOut", kSlide, "/../evil.xml", std::nullopt},
        TargetCase{"ClimbsOutAndBackIn", kSlide, "../../../ppt/slides/slide2.xml", std::nullopt},
        TargetCase{"DotDotToTheRoot", "/ppt/presentation.xml", "..", std::nullopt},
        TargetCase{"EscapedClimb", kSlide, "..%2F..%2F..%2Fevil.xml", std::nullopt},
        TargetCase{"EscapedBackslash", kSlide, "../media/%5Cevil.png", std::nullopt},
        TargetCase{"EscapedControlCharacter", kSlide, "../media/a%00.png", std::nullopt},
        TargetCase{"Backslash", kSlide, "..\\media\\image1.png", std::nullopt},
        TargetCase{"TrailingDot", kSlide, "slide2.", std::nullopt},
        TargetCase{"MalformedEscape", kSlide, "../media/50%.png", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The target text relativeTarget must write for targetPart as seen from source.
struct RelativeCase {
  const char* name;
  const char* source;
  const char* targetPart;
  const char* written;
};

class RelativeTargetTest : public ::testing::TestWithParam<RelativeCase> {};

// Written relative to the source's folder, escaped where a name needs it, and
// resolving back to the same part.
TEST_P(RelativeTargetTest, WritesATargetThatResolvesBack) {
  const std::string written = relativeTarget(GetParam().source, GetParam().targetPart);
  EXPECT_EQ(written, GetParam().written);
  // Resolving the written text from the same source must give the exact target part, tying
  // relativeTarget and resolveTarget together.
  EXPECT_EQ(resolveTarget(GetParam().source, written), std::optional<std::string>(GetParam().targetPart))
      << written << " does not lead back";
}

// A part relative to itself is just its file name. From /a/b/c.xml the part /a/b is written
// "../b", not "." or empty, because it is a part in /a rather than the source's folder. Folders
// are compared with case kept, so /ppt/Slides to /ppt/slides climbs out and back. Space, "%", "#",
// "?", a quote and non-ASCII bytes are each written as a percent escape with uppercase hex.
INSTANTIATE_TEST_SUITE_P(
    Targets, RelativeTargetTest,
    ::testing::Values(
        RelativeCase{"SameFolder", kSlide, "/ppt/slides/slide2.xml", "slide2.xml"},
        RelativeCase{"ItSelf", kSlide, kSlide, "slide1.xml"},
        RelativeCase{"SiblingFolder", kSlide, "/ppt/slideLayouts/slideLayout1.xml",
                     "../slideLayouts/slideLayout1.xml"},
        RelativeCase{"SubFolder", "/ppt/presentation.xml", "/ppt/slides/slide1.xml", "slides/slide1.xml"},
        RelativeCase{"FromThePackage", "/", "/ppt/presentation.xml", "ppt/presentation.xml"},
        RelativeCase{"ToTheRoot", kSlide, "/docProps/thumbnail.jpeg", "../../docProps/thumbnail.jpeg"},
        RelativeCase{"FromAPartAtTheRoot", "/main.xml", "/media/a.png", "media/a.png"},
        RelativeCase{"PartNamedLikeTheSourcesFolder", "/a/b/c.xml", "/a/b", "../b"},
        RelativeCase{"FoldersDifferInCase", "/ppt/Slides/slide1.xml", "/ppt/slides/slide2.xml",
                     "../slides/slide2.xml"},
        RelativeCase{"Space", kSlide, "/ppt/media/my image.png", "../media/my%20image.png"},
        RelativeCase{"Percent", kSlide, "/ppt/media/50%.png", "../media/50%25.png"},
        RelativeCase{"FragmentAndQueryMarks", kSlide, "/ppt/media/a#b?.png", "../media/a%23b%3F.png"},
        RelativeCase{"Quote", kSlide, "/ppt/media/\"q\".png", "../media/%22q%22.png"},
        RelativeCase{"NonAscii", kSlide, "/ppt/media/B\xC3\xA4r.png", "../media/B%C3%A4r.png"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct RelsPartCase {
  const char* source;
  const char* relationshipsPart;
};

class RelationshipsPartTest : public ::testing::TestWithParam<RelsPartCase> {};

// Both directions are checked on one row: naming the relationships part of a source, and
// recovering that source from the name.
TEST_P(RelationshipsPartTest, NamesTheRelationshipsPartAndTellsItsSource) {
  EXPECT_EQ(relationshipsPartOf(GetParam().source), GetParam().relationshipsPart);
  EXPECT_EQ(sourceOfRelationshipsPart(GetParam().relationshipsPart),
            std::optional<std::string>(GetParam().source));
}

// The package root "/" owns /_rels/.rels, and a part without an extension simply gets ".rels"
// appended to its file name. caseName turns the part names into gtest names, so "/" becomes "_".
INSTANTIATE_TEST_SUITE_P(
    Parts, RelationshipsPartTest,
    ::testing::Values(RelsPartCase{"/", "/_rels/.rels"},
                      RelsPartCase{"/ppt/presentation.xml", "/ppt/_rels/presentation.xml.rels"},
                      RelsPartCase{kSlide, "/ppt/slides/_rels/slide1.xml.rels"},
                      RelsPartCase{"/main.xml", "/_rels/main.xml.rels"},
                      RelsPartCase{"/ppt/media/noextension", "/ppt/media/_rels/noextension.rels"}),
    [](const auto& testCase) { return caseName(testCase.param.source); });

// source is empty when the name does not belong to a relationships part.
struct NotRelsCase {
  const char* name;
  const char* partName;
  std::optional<std::string> source;
};

class SourceOfRelationshipsPartTest : public ::testing::TestWithParam<NotRelsCase> {};

// Only "<folder>/_rels/<name>.rels" holds relationships, letter case aside;
// anything else is an ordinary part.
TEST_P(SourceOfRelationshipsPartTest, TellsRelationshipsPartsByTheirNames) {
  EXPECT_EQ(sourceOfRelationshipsPart(GetParam().partName), GetParam().source);
}

// With case ignored, /_RELS/.RELS still gives the root, and the source keeps the case of the name
// given. Only the root's /_rels/.rels may have an empty source name, so /ppt/_rels/.rels is
// refused; so are a .rels file outside a _rels folder, a folder merely ending in _rels, and a file
// without the .rels extension.
INSTANTIATE_TEST_SUITE_P(
    Names, SourceOfRelationshipsPartTest,
    ::testing::Values(NotRelsCase{"UpperCase", "/PPT/SLIDES/_RELS/SLIDE1.XML.RELS", "/PPT/SLIDES/SLIDE1.XML"},
                      NotRelsCase{"PackageUpperCase", "/_RELS/.RELS", "/"},
                      NotRelsCase{"OutsideARelsFolder", "/ppt/slides/slide1.xml.rels", std::nullopt},
                      NotRelsCase{"FolderOnlyEndsInRels", "/ppt/x_rels/slide1.xml.rels", std::nullopt},
                      NotRelsCase{"NoRelsExtension", "/ppt/slides/_rels/slide1.xml", std::nullopt},
                      NotRelsCase{"NoSourceName", "/ppt/_rels/.rels", std::nullopt},
                      NotRelsCase{"AtTheRoot", "/.rels", std::nullopt},
                      NotRelsCase{"OrdinaryPart", kSlide, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct PiecesCase {
  const char* partName;
  const char* folder;
  const char* fileName;
  const char* extension;
};

class NamePiecesTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(NamePiecesTest, SplitsFolderFileAndExtension) {
  EXPECT_EQ(folderOf(GetParam().partName), GetParam().folder);
  EXPECT_EQ(fileNameOf(GetParam().partName), GetParam().fileName);
  EXPECT_EQ(extensionOf(GetParam().partName), GetParam().extension);
}

// The folder has no trailing slash and is empty for a part at the root. The extension comes from
// the last dot of the file name only, and is lowered: IMAGE1.PNG gives "png", archive.tar.gz gives
// "gz", ".rels" gives "rels", and the dot in the folder media.d does not count, so noextension has
// none.
INSTANTIATE_TEST_SUITE_P(
    Names, NamePiecesTest,
    ::testing::Values(PiecesCase{kSlide, "/ppt/slides", "slide1.xml", "xml"},
                      PiecesCase{"/main.xml", "", "main.xml", "xml"},
                      PiecesCase{"/ppt/media/IMAGE1.PNG", "/ppt/media", "IMAGE1.PNG", "png"},
                      PiecesCase{"/ppt/media.d/noextension", "/ppt/media.d", "noextension", ""},
                      PiecesCase{"/ppt/data/archive.tar.gz", "/ppt/data", "archive.tar.gz", "gz"},
                      PiecesCase{"/_rels/.rels", "/_rels", ".rels", "rels"}),
    [](const auto& testCase) { return caseName(testCase.param.partName); });

}  // namespace
}  // namespace deckweld::engine

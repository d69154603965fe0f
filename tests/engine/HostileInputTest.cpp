// Files that are no presentation, damaged ones and hostile packages: each gives
// a clear automation error naming the file, and nothing is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/PresentationDocument.h"
#include "platform/Failure.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/TimeLimit.h"
#include "tests/support/PackageCheck.h"

namespace deckweld::engine::testing {
namespace {

using testsupport::PackageEntry;

// Content types for the minimal package: defaults for .rels and .xml parts, plus overrides typing
// presentation.xml as the presentation main part and the slide master part, though only the
// relationship cycle case adds a master part.
const char* kTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/ppt/presentation.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
    "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/>"
    "</Types>";
// The package relationship that makes ppt/presentation.xml the main document part; the zip slip
// case rewrites its target.
const char* kRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"ppt/presentation.xml\"/></Relationships>";
// The smallest main part, holding only a slide size; cases insert their content just before
// "<p:sldSz" so that it lands inside the root element.
const char* kPresentation =
    "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>";

// The order is relied on: the case builders edit by index, 0 being the content types, 1 the root
// relationships and 2 the main part.
std::vector<PackageEntry> minimalPackage() {
  return {
      {"[Content_Types].xml", kTypes}, {"_rels/.rels", kRootRels}, {"ppt/presentation.xml", kPresentation}};
}

// One parameter of the package suite: the package is built by calling entries, and the refusal
// must mention expected.
struct HostileCase {
  // Used both as the test name and as the stem of the .pptx file, so it must be a plain
  // identifier.
  const char* name;
  const char* expected;  // part of the description
  // Called afresh in each test, so each case gets its own vector to edit.
  std::vector<PackageEntry> (*entries)();
};

// The main part is an entry whose name leaves the package: it is no part, so
// the package has none.
std::vector<PackageEntry> zipSlip() {
  auto entries = minimalPackage();
  std::string rels = kRootRels;
  // 20 is the length of "ppt/presentation.xml", so the whole target is replaced and the root
  // relationship points outside the package.
  rels.replace(rels.find("ppt/presentation.xml"), 20, "../../evil.xml");
  entries[1].content = rels;
  entries[2].name = "ppt/../../evil.xml";
  return entries;
}

// A valid package plus two entries whose names differ only in letter case.
std::vector<PackageEntry> caseCollision() {
  auto entries = minimalPackage();
  entries.push_back({"ppt/media/Image1.png", "a"});
  entries.push_back({"ppt/media/image1.PNG", "b"});
  return entries;
}

// The main part inflates past the ratio the package allows.
std::vector<PackageEntry> bomb() {
  auto entries = minimalPackage();
  std::string presentation = kPresentation;
  // 40u << 20 is 41,943,040 spaces inside the root element, so the part stays well-formed and is
  // refused only for how far it inflates.
  presentation.insert(presentation.find("<p:sldSz"), std::string(40u << 20, ' '));
  entries[2].content = presentation;
  return entries;
}

std::vector<PackageEntry> doctype() {
  auto entries = minimalPackage();
  // The entity is declared but never referenced, so the expected refusal rests on the declaration
  // itself.
  entries[2].content = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                       std::string(kPresentation);
  return entries;
}

std::vector<PackageEntry> deepXml() {
  auto entries = minimalPackage();
  std::string deep;
  // 5000 balanced opening and closing tags keep the XML well-formed; only its nesting depth is at
  // fault.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  std::string presentation = kPresentation;
  presentation.insert(presentation.find("<p:sldSz"), deep);
  entries[2].content = presentation;
  return entries;
}

std::vector<PackageEntry> missingMain() {
  auto entries = minimalPackage();
  // Removes the last entry, presentation.xml, while the root relationships still name it.
  entries.pop_back();
  return entries;
}

std::vector<PackageEntry> notAPresentation() {
  auto entries = minimalPackage();
  std::string types = kTypes;
  // 36 is the length of the matched text, so the main part's override now carries the
  // word-processing document type instead.
  types.replace(types.find("presentationml.presentation.main+xml"), 36, "wordprocessingml.document.main+xml");
  entries[0].content = types;
  return entries;
}

// The master lists a "layout" that is the master itself.
std::vector<PackageEntry> relationshipCycle() {
  auto entries = minimalPackage();
  entries[1].content = kRootRels;
  std::string presentation = kPresentation;
  presentation.insert(
      presentation.find("<p:sldSz"),
      "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>");
  entries[2].content = presentation;
  entries.push_back(
      {"ppt/_rels/presentation.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster\" "
       "Target=\"slideMasters/slideMaster1.xml\"/></Relationships>"});
  // The master's layout list uses rId1 of the master's own relationships, whose target is
  // slideMaster1.xml, the master itself.
  entries.push_back(
      {"ppt/slideMasters/slideMaster1.xml",
       "<p:sldMaster xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><p:cSld/>"
       "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
       "</p:sldMaster>"});
  entries.push_back(
      {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster\" "
       "Target=\"slideMaster1.xml\"/></Relationships>"});
  return entries;
}

std::vector<PackageEntry> notWellFormed() {
  auto entries = minimalPackage();
  // The prefix is bound, but neither the root nor the inner element is ever closed.
  entries[2].content = "<p:presentation xmlns:p=\"x\"><unclosed>";
  return entries;
}

class HostileInputTest : public EngineTest, public ::testing::WithParamInterface<HostileCase> {};

// Shared by the package, raw file and corpus tests; app_ and temp_ come from EngineTest.
void expectRefused(automation::Application& app, const std::string& path, const std::string& expected,
                   const TempDir& temp) {
  // Counts the top-level entries of the temp folder, including the input written by the test; an
  // equal count afterwards means open added nothing there.
  const auto before = std::distance(std::filesystem::directory_iterator(temp.path()), {});
  try {
    app.presentations()->open(path);
    ADD_FAILURE() << path << " was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified);
    const std::string file = std::filesystem::path(path).filename().string();
    // Only the file name is required here, not the full path.
    EXPECT_NE(failure.description().find(file), std::string::npos) << failure.description();
    EXPECT_NE(failure.description().find(expected), std::string::npos) << failure.description();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), before)
      << "something was written";
  // A refused open must leave no presentation in the collection.
  EXPECT_EQ(app.presentations()->count(), 0);
}

TEST_P(HostileInputTest, IsRefusedWithAClearAutomationError) {
  const std::string path = temp_.file(std::string(GetParam().name) + ".pptx");
  testsupport::writeZip(path, GetParam().entries());
  expectRefused(*app_, path, GetParam().expected, temp_);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, HostileInputTest,
    ::testing::Values(HostileCase{"ZipSlipName", "no main document part", zipSlip},
                      HostileCase{"CaseCollidingNames", "differ at most in letter case", caseCollision},
                      HostileCase{"ZipBomb", "zip bomb", bomb},
                      HostileCase{"DocumentTypeDeclaration", "document type declaration", doctype},
                      HostileCase{"DeepXml", "nested too deeply", deepXml},
                      HostileCase{"MissingMainPart", "no main document part", missingMain},
                      HostileCase{"WordDocument", "not a presentation", notAPresentation},
                      HostileCase{"RelationshipCycle", "slide layout", relationshipCycle},
                      HostileCase{"NotWellFormed", "not well-formed", notWellFormed}),
    [](const ::testing::TestParamInfo<HostileCase>& param) { return std::string(param.param.name); });

// A case whose file holds exactly these bytes rather than a built package.
struct RawCase {
  const char* name;
  // A std::string, so that the bytes may contain zero bytes.
  std::string bytes;
  const char* expected;
};

class RawFileTest : public EngineTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawFileTest, IsRefusedWithAClearAutomationError) {
  const std::string path = temp_.file(std::string(GetParam().name) + ".pptx");
  // The temporary stream is flushed and closed at the end of this statement, before the open is
  // attempted.
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  expectRefused(*app_, path, GetParam().expected, temp_);
}

// std::string(pointer, 8) keeps the embedded zero bytes that a plain C string would stop at; the
// Empty case writes a file of zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, RawFileTest,
    ::testing::Values(RawCase{"Empty", "", "not a presentation"},
                      RawCase{"PlainText", "hello, this is text", "not a presentation"},
                      RawCase{"TruncatedZip", std::string("PK\x03\x04\x14\x00\x00\x00", 8) + "garbage",
                              "not a readable zip package"},
                      RawCase{"CompoundFileWithoutConverter",
                              std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
                              "LibreOffice is needed"}),
    [](const ::testing::TestParamInfo<RawCase>& param) { return std::string(param.param.name); });

// Every damaged file of the corpus is refused the same way.
TEST_F(EngineTest, CorpusBadFilesAreRefused) {
  // Without the corpus folder the test is skipped, not failed.
  const auto bad = corpusDir() / "bad";
  if (!std::filesystem::is_directory(bad)) GTEST_SKIP() << "no corpus";
  for (const auto& entry : std::filesystem::directory_iterator(bad)) {
    SCOPED_TRACE(entry.path().string());
    // An empty expected text is found at position 0 of any description, so only the number, the
    // file name and the absence of writes are checked.
    expectRefused(*app_, entry.path().string(), "", temp_);
  }
}

TEST_F(EngineTest, MissingFileIsRefused) {
  // The path is never created; the refusal must still name absent.pptx.
  expectRefused(*app_, temp_.file("absent.pptx"), "cannot be opened", temp_);
}

// Names that lead to something other than a regular file: each is refused at
// once, by the format check of Presentations.Open and by the package reader
// alike, and nothing waits on it (a FIFO without a writer blocks its reader
// for ever).
struct SpecialFileCase {
  const char* name;
  const char* kind;  // part of the description
  // Creates the special entry at the path before anything opens it.
  void (*make)(const std::string& path);
};

// Mode 0600; no writer ever opens the FIFO, so a read would block.
void makeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void makeFolder(const std::string& path) { std::filesystem::create_directory(path); }
// The expected kind is a character device, so the link must be followed rather than reported as a
// link.
void makeDeviceLink(const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }

class SpecialFileTest : public EngineTest, public ::testing::WithParamInterface<SpecialFileCase> {};

TEST_P(SpecialFileTest, IsRefusedAtOnceWithoutWaiting) {
  const std::string path = temp_.file("x.pptx");
  GetParam().make(path);
  // Bounds the whole check, so a blocking read fails the test instead of stalling it.
  constexpr int kSeconds = 20;
  const std::string expected = std::string("it is ") + GetParam().kind + ", not a regular file";
  // The lambda returns the problems it found as text, an empty string meaning none.
  const ChildOutcome outcome = runWithinTimeLimit(kSeconds, [&]() -> std::string {
    std::string problems;
    try {
      app_->presentations()->open(path);
      problems += "Presentations.Open opened it; ";
    } catch (const Failure& failure) {
      if (failure.number() != ErrorNumber::AutomationUnspecified) problems += "Open: wrong number; ";
      // Unlike expectRefused, the full path must appear here, together with the kind text.
      if (failure.description().find(path) == std::string::npos ||
          failure.description().find(expected) == std::string::npos) {
        problems += "Open said: " + failure.description() + "; ";
      }
    }
    try {
      // The document reader is checked on its own, apart from the automation layer; only the kind
      // text is required of its failure.
      PresentationDocument::open(path);
      problems += "the package reader opened it; ";
    } catch (const Failure& failure) {
      if (failure.description().find(expected) == std::string::npos) {
        problems += "the package reader said: " + failure.description() + "; ";
      }
    }
    return problems;
  });
  // outcome.describe(kSeconds) supplies the failure message for the time limit and any problems
  // reported.
  EXPECT_TRUE(outcome.held()) << outcome.describe(kSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SpecialFileTest,
    ::testing::Values(SpecialFileCase{"Fifo", "a FIFO (named pipe)", makeFifo},
                      SpecialFileCase{"Folder", "a folder", makeFolder},
                      SpecialFileCase{"LinkToADevice", "a character device", makeDeviceLink}),
    [](const ::testing::TestParamInfo<SpecialFileCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld::engine::testing

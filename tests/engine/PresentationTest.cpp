// Open presentations: numbering and the active one, names and folders,
// closing, and SaveAs in both formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/legacy/LegacyConverter.h"
#include "platform/Failure.h"
#include "tests/engine/CaseDecks.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

// Tests of open presentations driven through the automation objects. The PresentationTest fixture
// writes decks with DeckBuilder into the test's temp folder and opens them through app_. The tests
// cover numbering by opening order, which presentation is active after a close, name and folder
// following saveAs, byte-identical repeated saves, and failed saves leaving nothing on disk.
// RecordingConverter shows that a 97-2003 file is opened through toOpenXml, while a save in
// ppSaveAsPresentation is refused and never reaches toLegacy. PlainPresentationTest saves built
// and corpus packages as plain transitional presentations and counts only the package problems the
// input did not already have.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class PresentationTest : public EngineTest {
 protected:
  // Builds a deck of `slides` empty slides titled `name`, saves it as name.pptx in the temp folder
  // and returns its path; calling it twice with one name writes the same file again.
  std::string deck(const std::string& name, int slides) {
    deckbuilder::DeckBuilder builder(name);
    for (int i = 0; i < slides; ++i) builder.addSlide(deckbuilder::SlideSpec());
    const std::string path = temp_.file(name + ".pptx");
    builder.save(path);
    return path;
  }
};

TEST_F(PresentationTest, PresentationsAreNumberedInOpeningOrderAndTheLastIsActive) {
  const std::string first = deck("First", 1);
  const std::string second = deck("Second", 2);
  auto presentations = app_->presentations();
  presentations->open(first);
  // A second reference sees what the first opened.
  auto other = registry_.createObject(automation::kApplicationClass);
  other->presentations()->open(second, automation::msoFalse, automation::msoFalse, automation::msoTrue);
  // Both opens land in one shared collection, so numbering follows opening order across
  // references: `first` is 1, `second` is 2, and the second, opened last, is active with its 2
  // slides.
  EXPECT_EQ(presentations->count(), 2);
  EXPECT_EQ(presentations->item(1)->fullName(), first);
  EXPECT_EQ(presentations->item(2)->fullName(), second);
  EXPECT_EQ(app_->activePresentation()->slides()->count(), 2);
  // Items are numbered from 1, so with 2 open, index 3 throws instead of returning anything.
  EXPECT_THROW(presentations->item(3), Failure);

  presentations->item(2)->close();
  // Closing the active presentation hands activity back to the one still open.
  EXPECT_EQ(app_->activePresentation()->fullName(), first);
  auto kept = presentations->item(1);
  // Quitting through the other reference ends the whole application: objects kept from it throw,
  // and getObject finds no running instance.
  other->quit();
  EXPECT_THROW(kept->slides(), Failure);
  EXPECT_THROW(registry_.getObject(automation::kApplicationClass), Failure);
  // A fresh application starts with an empty collection, so nothing opened before the quit
  // survives.
  app_ = registry_.createObject(automation::kApplicationClass);
  EXPECT_EQ(app_->presentations()->count(), 0);
}

TEST_F(PresentationTest, NameAndFolderFollowTheFile) {
  auto presentation = open(deck("Harbour", 1));
  EXPECT_EQ(presentation->name(), "Harbour.pptx");
  // path() is the containing folder alone, while name() is the file name and fullName() joins the
  // two.
  EXPECT_EQ(presentation->path(), temp_.path().string());
  const std::string saved = temp_.file("renamed.pptx");
  presentation->saveAs(saved, automation::ppSaveAsOpenXMLPresentation);
  EXPECT_EQ(presentation->fullName(), saved);
  EXPECT_EQ(presentation->name(), "renamed.pptx");
  presentation->close();
  EXPECT_THROW(presentation->name(), Failure);
}

TEST_F(PresentationTest, SavingTwiceGivesTheSameBytes) {
  auto presentation = open(deck("Same", 3));
  const std::string a = temp_.file("a.pptx");
  const std::string b = temp_.file("b.pptx");
  presentation->saveAs(a, automation::ppSaveAsOpenXMLPresentation);
  presentation->saveAs(b, automation::ppSaveAsOpenXMLPresentation);
  // Two saves of an unchanged presentation must give identical bytes, so nothing in a save may
  // vary from one call to the next.
  EXPECT_EQ(fileBytes(a), fileBytes(b));
}

TEST_F(PresentationTest, SavingOverItsOwnFileKeepsTheSlides) {
  const std::string path = deck("Self", 2);
  auto presentation = open(path);
  presentation->slides()->item(1)->copy();
  presentation->slides()->paste(automation::kPasteAtEnd);
  // The copy pasted at the end makes 3 slides; saving twice over the file it was opened from must
  // still read back as all 3 in a package with no problems.
  presentation->saveAs(path, automation::ppSaveAsOpenXMLPresentation);
  presentation->saveAs(path, automation::ppSaveAsOpenXMLPresentation);
  presentation->close();
  EXPECT_EQ(open(path)->slides()->count(), 3);
  EXPECT_TRUE(testsupport::checkPackage(path).empty());
}

TEST_F(PresentationTest, ASaveThatFailsWritesNothing) {
  auto presentation = open(deck("Lost", 1));
  const std::string target = temp_.file("no-such-folder/out.pptx");
  try {
    presentation->saveAs(target, automation::ppSaveAsOpenXMLPresentation);
    FAIL() << "saved into a folder that does not exist";
  } catch (const Failure& failure) {
    // The error names the target path in its description, and the folder that was missing must not
    // be created on the way.
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified);
    EXPECT_NE(failure.description().find(target), std::string::npos) << failure.description();
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "no-such-folder"));
}

TEST_F(PresentationTest, LegacyFormatIsRefusedWithTheUnspecifiedError) {
  auto presentation = open(deck("Old", 1));
  const std::string target = temp_.file("joined.ppt");
  try {
    presentation->saveAs(target, automation::ppSaveAsPresentation);
    FAIL() << "saved in the 97-2003 format without a converter";
  } catch (const Failure& failure) {
    // The raw number is checked as a caller sees it, and the description points the caller to
    // saving as Open XML.
    EXPECT_EQ(failure.number(), -2147467259);
    EXPECT_NE(failure.description().find("saved as Open XML"), std::string::npos) << failure.description();
  }
  EXPECT_FALSE(std::filesystem::exists(target));
  // The join then saves the Open XML form under the same name.
  presentation->saveAs(target, automation::ppSaveAsOpenXMLPresentation);
  EXPECT_EQ(open(target)->slides()->count(), 1);
}

// Records the conversions it is asked for.
class RecordingConverter : public LegacyConverter {
 public:
  // Records the source and returns the test's own Open XML deck, which the engine then opens in
  // the legacy file's place.
  std::string toOpenXml(const std::string& sourceFile) override {
    opened = sourceFile;
    return openXml;
  }
  // Records both paths and checks the package it is handed, then writes a stub file in place of a
  // real conversion.
  void toLegacy(const std::string& openXmlFile, const std::string& targetFile) override {
    writtenFrom = openXmlFile;
    writtenTo = targetFile;
    problems = testsupport::checkPackage(openXmlFile);
    std::ofstream(targetFile) << "legacy";
  }
  void shutdown() override { ++shutdowns; }

  std::string openXml;
  std::string opened;
  std::string writtenFrom;
  std::string writtenTo;
  // Starts non-empty, so an empty list can only mean toLegacy ran and found no problems.
  std::vector<std::string> problems{"not called"};
  int shutdowns = 0;
};

TEST_F(PresentationTest, LegacyFormatsGoThroughTheConverter) {
  auto converter = std::make_shared<RecordingConverter>();
  converter->openXml = deck("Converted", 2);
  server_->setLegacyConverter(converter);
  const std::string legacy = temp_.file("old.ppt");
  // Just the compound file signature followed by zeros, enough for the file to be taken as 97-2003
  // and sent to the converter.
  std::ofstream(legacy, std::ios::binary)
      << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(1024, '\0');
  auto presentation = open(legacy);
  EXPECT_EQ(converter->opened, legacy);
  EXPECT_EQ(presentation->fullName(), legacy);
  EXPECT_EQ(presentation->slides()->count(), 2);

  // Saves never go through the converter: format 1 is refused as without one,
  // and the join falls back to Open XML under the same name.
  const std::string target = temp_.file("joined.ppt");
  try {
    presentation->saveAs(target, automation::ppSaveAsPresentation);
    FAIL() << "format 1 was written";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified);
  }
  // An empty writtenTo shows toLegacy was never called for the refused save.
  EXPECT_TRUE(converter->writtenTo.empty());
  EXPECT_FALSE(std::filesystem::exists(target));
  presentation->saveAs(target, automation::ppSaveAsOpenXMLPresentation);
  // The saved file must begin with "PK", the zip signature, so it is Open XML despite its .ppt
  // name.
  EXPECT_EQ(fileBytes(target).rfind("PK", 0), 0u);
  app_->quit();
  // Quitting the application shuts the converter down exactly once.
  EXPECT_EQ(converter->shutdowns, 1);
}

struct PlainCase {
  std::string name;
  CaseDeck deck;
  // For example, "purl.oclc.org" appears only in Strict namespaces and "vbaProject" only in macro
  // parts.
  const char* absent;  // text no part of the saved package may hold
};

// Two slides, one with a picture and notes and one with a chart on layout 1, so the saved package
// has media, notes and chart parts to carry over.
deckbuilder::DeckBuilder builtPlainCase(const char* name, deckbuilder::DeckKind kind, bool strict) {
  deckbuilder::DeckBuilder deck(name);
  deck.setKind(kind);
  deck.setStrict(strict);
  deck.addSlide(
      deckbuilder::SlideSpec().withPicture(deckbuilder::PictureSpec::drawn(32, 32)).withNotes("Notes"));
  deck.addSlide(deckbuilder::SlideSpec().withLayout(1).withChart());
  return deck;
}

PlainCase built(const char* name, deckbuilder::DeckKind kind, bool strict, const char* absent) {
  // The lambda copies `name`, `kind` and `strict`, so the deck is built from them only when the
  // case runs.
  return {name, builtDeck([=] { return builtPlainCase(name, kind, strict); }), absent};
}

PlainCase fromCorpus(const char* file, const char* absent) {
  const std::string name = file;
  // The case name is taken from the text before the first dot, so "testPPT.ppsx" goes to caseName
  // as "testPPT".
  return {caseName(name.substr(0, name.find('.'))), corpusDeck(file), absent};
}

class PlainPresentationTest : public PresentationTest, public ::testing::WithParamInterface<PlainCase> {};

// A show, a template, a macro-enabled or a Strict package saved as an Open XML
// presentation is a plain transitional presentation with the same slides.
TEST_P(PlainPresentationTest, SavedAsAPlainTransitionalPresentation) {
  // Only corpus cases are gated on the corpus being present; built cases always run.
  if (GetParam().deck.fromCorpus()) DECKWELD_REQUIRE_CORPUS();
  const std::string input = GetParam().deck.path(temp_, "input-");
  auto presentation = open(input);
  const int slides = presentation->slides()->count();
  const std::string output = temp_.file("plain.pptx");
  presentation->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
  presentation->close();
  const testsupport::PackageView view(output);
  // Whatever the input's kind, the main part must now carry the plain presentation content type.
  EXPECT_NE(view.content("[Content_Types].xml")
                .find("application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"),
            std::string::npos);
  // The input kind's marker must be gone from every part, not only from the content types.
  for (const auto& name : view.partNames()) {
    EXPECT_EQ(view.content(name).find(GetParam().absent), std::string::npos) << name;
  }
  EXPECT_EQ(view.slides().size(), static_cast<std::size_t>(slides));
  EXPECT_EQ(open(output)->slides()->count(), slides);
  // Only problems the input did not already have count, so a corpus file's own flaws do not fail
  // the case.
  EXPECT_TRUE(testsupport::newProblems(testsupport::checkPackage(output), {testsupport::checkPackage(input)})
                  .empty());
}

INSTANTIATE_TEST_SUITE_P(
    Built, PlainPresentationTest,
    ::testing::Values(built("Macros", deckbuilder::DeckKind::MacroPresentation, false, "vbaProject"),
                      built("Show", deckbuilder::DeckKind::Show, false, "slideshow.main+xml"),
                      built("Template", deckbuilder::DeckKind::Template, false, "template.main+xml"),
                      built("Strict", deckbuilder::DeckKind::Presentation, true, "purl.oclc.org"),
                      built("StrictShow", deckbuilder::DeckKind::Show, true, "purl.oclc.org")),
    [](const ::testing::TestParamInfo<PlainCase>& param) { return param.param.name; });

// Real files of each kind, each paired with the marker its kind leaves behind.
INSTANTIATE_TEST_SUITE_P(Corpus, PlainPresentationTest,
                         ::testing::Values(fromCorpus("keyframes.pptx", "vbaProject"),
                                           fromCorpus("testPPT.ppsx", "slideshow.main+xml"),
                                           fromCorpus("bug59273.potx", "template.main+xml"),
                                           fromCorpus("2D Area-O12-PPT-Charts.pptx", "purl.oclc.org")),
                         [](const ::testing::TestParamInfo<PlainCase>& param) { return param.param.name; });

}  // namespace
}  // namespace deckweld::engine::testing

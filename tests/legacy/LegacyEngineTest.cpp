// The engine with the LibreOffice converter, end to end: a 97-2003 or
// OpenDocument deck opens under its own name, SaveAs format 1 is refused with
// the error the join falls back on (Open XML under the same name), appending
// to a joined.ppt keeps every slide, and without LibreOffice the engine
// answers as the join expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "platform/AutomationRegistry.h"
#include "platform/Failure.h"
#include "tests/support/TempFolder.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine {
namespace {

namespace fs = std::filesystem;
using automation::kPasteAtEnd;
using automation::ppSaveAsOpenXMLPresentation;
using automation::ppSaveAsPresentation;

const std::string kCorpus = DECKWELD_CORPUS_DIR;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isOle2(const std::string& path) {
  return readAll(path).rfind(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 0) == 0;
}

// The slide count LibreOffice sees in a 97-2003 file: converted by a converter
// of its own, which has not seen the file's package.
std::size_t slidesLibreOfficeSees(const std::string& legacyFile) {
  LibreOfficeConverter reader;
  const std::string package = reader.toOpenXml(legacyFile);
  for (const auto& part : deckbuilder::readZip(package)) {
    if (part.name != "ppt/presentation.xml") continue;
    pugi::xml_document document;
    document.load_string(part.bytes.c_str());
    return document.select_nodes("//*[local-name()='sldIdLst']/*[local-name()='sldId']").size();
  }
  ADD_FAILURE() << "no ppt/presentation.xml in the package of " << legacyFile;
  return 0;
}

using testsupport::TempFolder;

class EngineWithConverter : public ::testing::Test {
 protected:
  void start(std::shared_ptr<LegacyConverter> converter) {
    registerPresentationEngine(registry_, std::move(converter));
  }
  std::shared_ptr<automation::Application> application() {
    return registry_.createObject(automation::kApplicationClass);
  }

  ProcessAutomationRegistry registry_;
  TempFolder folder_{"legacy-engine-test"};
};

struct DeckCase {
  const char* name;
  const char* file;
  int slides;
};

class OpenAndSaveLegacy : public EngineWithConverter, public ::testing::WithParamInterface<DeckCase> {};

TEST_P(OpenAndSaveLegacy, KeepsItsNameAndIsSavedAsOpenXml) {
  const std::string source = fs::path(kCorpus + "/" + GetParam().file).lexically_normal().string();
  if (!fs::exists(source)) GTEST_SKIP() << "corpus not present: " << source;
  start(makeLibreOfficeConverter());
  auto app = application();
  auto presentation = app->presentations()->open(source);
  EXPECT_EQ(presentation->fullName(), source);
  EXPECT_EQ(presentation->name(), fs::path(source).filename().string());
  EXPECT_EQ(presentation->slides()->count(), GetParam().slides);

  const std::string target = folder_.file("joined.ppt");
  try {
    presentation->saveAs(target, ppSaveAsPresentation);
    ADD_FAILURE() << "format 1 was written";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), -2147467259);
  }
  presentation->saveAs(target, ppSaveAsOpenXMLPresentation);
  EXPECT_EQ(presentation->fullName(), target);
  app->quit();
  ASSERT_FALSE(isOle2(target));
  auto reopened = application();
  EXPECT_EQ(reopened->presentations()->open(target)->slides()->count(), GetParam().slides);
  reopened->quit();
}

INSTANTIATE_TEST_SUITE_P(Decks, OpenAndSaveLegacy,
                         ::testing::Values(DeckCase{"Ppt", "ppt/ecdl paris.ppt", 16},
                                           DeckCase{"PptWithMasters", "ppt/slide_master.ppt", 3},
                                           DeckCase{"OpenDocument", "odp/LibreOfficeImpress_odp_1.3.odp", 2}),
                         [](const ::testing::TestParamInfo<DeckCase>& param) {
                           return std::string(param.param.name);
                         });

// The join's own sequence: the first deck saved as joined.ppt, then a second
// deck's slides pasted after them and joined.ppt saved over itself, the
// engine quit after each file.
TEST_F(EngineWithConverter, AppendingToAJoinedPptKeepsEverySlide) {
  const std::string first = kCorpus + "/ppt/slide_master.ppt";
  const std::string second = kCorpus + "/ppt/ecdl+paris2001.ppt";
  if (!fs::exists(first) || !fs::exists(second)) GTEST_SKIP() << "corpus not present";
  auto converter = std::make_shared<LibreOfficeConverter>();
  start(converter);
  converter->beginJoin();
  const std::string target = folder_.file("joined.ppt");

  auto app = application();
  app->presentations()->open(first)->saveAs(target, ppSaveAsOpenXMLPresentation);
  app->quit();

  app = application();
  auto source = app->presentations()->open(second);
  auto joined = app->presentations()->open(target);
  ASSERT_EQ(joined->slides()->count(), 3);
  const int count = source->slides()->count();
  for (int i = 1; i <= count; ++i) {
    source->slides()->item(i)->copy();
    joined->slides()->paste(kPasteAtEnd);
  }
  joined->saveAs(target, ppSaveAsOpenXMLPresentation);
  app->quit();
  EXPECT_EQ(converter->officeStarts(), 1) << "one LibreOffice served the whole join";
  EXPECT_NE(converter->privateFolder(), "") << "LibreOffice is kept between the files of a join";
  const std::string privateFolder = converter->privateFolder();
  converter->endJoin();
  EXPECT_FALSE(fs::exists(privateFolder)) << "the join's end leaves the private folder";

  // One conversion at the end makes the real 97-2003 file.
  converter->toLegacy(target, target);
  ASSERT_TRUE(isOle2(target));
  EXPECT_EQ(slidesLibreOfficeSees(target), 3u + 16u);
  converter->shutdown();
  EXPECT_EQ(converter->privateFolder(), "") << "outside a join, shutdown removes the private folder";
}

// Without LibreOffice: opening a 97-2003 deck says LibreOffice is needed, and
// SaveAs format 1 fails with the unspecified error, on which the join saves
// with format 24 instead.
TEST_F(EngineWithConverter, WithoutLibreOfficeFormat1FailsWithTheErrorTheJoinFallsBackOn) {
  start(std::make_shared<LibreOfficeConverter>(LibreOfficeOptions{.program = "/nonexistent/soffice"}));
  auto app = application();

  const std::string legacy = folder_.file("old deck.ppt");
  {
    std::ofstream out(legacy, std::ios::binary);
    out << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
  }
  try {
    app->presentations()->open(legacy);
    FAIL() << "a 97-2003 deck opened without LibreOffice";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.description().find("LibreOffice is needed to open"), std::string::npos)
        << failure.description();
  }

  const std::string pptx = folder_.file("deck.pptx");
  deckbuilder::DeckBuilder deck("Harbour");
  deck.addSlide(deckbuilder::SlideSpec());
  deck.addSlide(deckbuilder::SlideSpec());
  deck.save(pptx);
  auto presentation = app->presentations()->open(pptx);
  const std::string target = folder_.file("joined.ppt");
  try {
    presentation->saveAs(target, ppSaveAsPresentation);
    FAIL() << "format 1 saved without LibreOffice";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), -2147467259);
    EXPECT_NE(failure.description().find("saved as Open XML"), std::string::npos) << failure.description();
  }
  EXPECT_FALSE(fs::exists(target));
  presentation->saveAs(target, ppSaveAsOpenXMLPresentation);
  EXPECT_EQ(readAll(target).rfind("PK", 0), 0u) << "the fallback writes Open XML under the same name";
  app->quit();
}

}  // namespace
}  // namespace deckweld::engine

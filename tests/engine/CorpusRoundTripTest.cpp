// Every real deck of the corpus, and a deck made here of each kind of content,
// opened and saved as an Open XML presentation: the same slides come back, the
// package has no structural fault the input did not have, and LibreOffice
// renders one page per slide.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "tests/engine/BuiltDecks.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"

namespace deckweld::engine::testing {
namespace {

using testsupport::haveLibreOffice;
using testsupport::hiddenSlideCount;
using testsupport::pdfPageCount;

void convertToPdf(const std::vector<std::string>& files, const std::filesystem::path& outDir) {
  testsupport::convertWithLibreOffice(files, "pdf", outDir);
}

class RoundTripTest : public EngineTest {
 protected:
  // Opens and saves each deck, reopens the copy, and has LibreOffice render
  // every copy.
  void roundTrip(const std::vector<std::string>& decks);
};

void RoundTripTest::roundTrip(const std::vector<std::string>& decks) {
  std::map<std::string, int> slideCounts;  // saved file -> slides
  std::map<std::string, std::string> inputs;
  const auto savedDir = temp_.path() / "saved";
  std::filesystem::create_directories(savedDir);
  for (const std::string& input : decks) {
    SCOPED_TRACE(input);
    const std::string output = (savedDir / (std::filesystem::path(input).stem().string() + ".pptx")).string();
    auto presentation = open(input);
    const int slides = presentation->slides()->count();
    presentation->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    presentation->close();

    auto reopened = open(output);
    EXPECT_EQ(reopened->slides()->count(), slides);
    reopened->close();
    const auto fresh =
        testsupport::newProblems(testsupport::checkPackage(output), {testsupport::checkPackage(input)});
    for (const auto& problem : fresh) ADD_FAILURE() << output << ": " << problem;
    slideCounts[output] = slides;
    inputs[output] = input;
  }

  if (!haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const auto pdfDir = temp_.path() / "pdf";
  std::filesystem::create_directories(pdfDir);
  std::vector<std::string> files;
  for (const auto& [file, count] : slideCounts) files.push_back(file);
  convertToPdf(files, pdfDir);
  for (const auto& [file, count] : slideCounts) {
    const auto pdf = pdfDir / (std::filesystem::path(file).stem().string() + ".pdf");
    if (!std::filesystem::exists(pdf)) {
      // Some decks are beyond LibreOffice as they come; only a deck it renders
      // must render after the round trip.
      const auto inputPdfDir = temp_.path() / "input-pdf";
      std::filesystem::create_directories(inputPdfDir);
      convertToPdf({inputs[file]}, inputPdfDir);
      EXPECT_FALSE(std::filesystem::exists(inputPdfDir /
                                           (std::filesystem::path(inputs[file]).stem().string() + ".pdf")))
          << "LibreOffice renders " << inputs[file] << " but not its saved copy";
      continue;
    }
    EXPECT_EQ(pdfPageCount(pdf), std::max(count - hiddenSlideCount(file), 1)) << file;
  }
}

TEST_F(RoundTripTest, EveryCorpusDeckKeepsItsSlidesThroughOpenAndSave) {
  DECKWELD_REQUIRE_CORPUS();
  std::vector<std::string> decks;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDir() / "pptx"))
    decks.push_back(entry.path().string());
  roundTrip(decks);
}

// The same on decks made here, one of each kind of content the builder writes.
TEST_F(RoundTripTest, EveryBuiltDeckKeepsItsSlidesThroughOpenAndSave) {
  std::vector<std::string> decks;
  for (const auto& make :
       {builtdecks::picturesInTwoDesigns, builtdecks::backgroundsOnMasters, builtdecks::linksAndComments,
        builtdecks::withVideo, builtdecks::withSound, builtdecks::withChart, builtdecks::noSlides,
        builtdecks::macroDeck, builtdecks::showDeck, builtdecks::templateDeck, builtdecks::strictDeck}) {
    const deckbuilder::DeckBuilder deck = make();
    decks.push_back(temp_.file(std::to_string(decks.size() + 1) + "-" + deck.deckName() + ".pptx"));
    deck.save(decks.back());
  }
  roundTrip(decks);
}

}  // namespace
}  // namespace deckweld::engine::testing

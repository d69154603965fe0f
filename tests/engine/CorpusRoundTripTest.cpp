// Every real deck of the corpus opened and saved as an Open XML presentation:
// the same slides come back, the package has no structural fault the input did
// not have, and LibreOffice renders one page per slide.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"

namespace deckweld::engine::testing {
namespace {

int pdfPages(const std::filesystem::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  static const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// Slides marked hidden (show="0"), which LibreOffice leaves out of a PDF.
int hiddenSlides(const std::string& package) {
  int hidden = 0;
  static const std::regex slideName("ppt/slides/[^/]+\\.xml");
  static const std::regex hiddenRoot("<p:sld[^>]*\\sshow=\"0\"");
  for (const auto& entry : testsupport::readPackage(package)) {
    if (!std::regex_match(entry.name, slideName)) continue;
    const std::string head = entry.content.substr(0, entry.content.find('>', entry.content.find("<p:sld")) + 1);
    if (std::regex_search(head, hiddenRoot)) ++hidden;
  }
  return hidden;
}

bool haveLibreOffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Converts the files to PDF in one LibreOffice run with a private profile.
void convertToPdf(const std::vector<std::string>& files, const std::filesystem::path& outDir,
                  const std::filesystem::path& profile) {
  std::string command = "soffice --headless -env:UserInstallation=file://" + profile.string() +
                        " --convert-to pdf --outdir '" + outDir.string() + "'";
  for (const auto& file : files) command += " '" + file + "'";
  command += " >/dev/null 2>&1";
  [[maybe_unused]] const int ignored = std::system(command.c_str());
}

TEST_F(EngineTest, EveryCorpusDeckKeepsItsSlidesThroughOpenAndSave) {
  DECKWELD_REQUIRE_CORPUS();
  std::map<std::string, int> slideCounts;  // saved file -> slides
  std::map<std::string, std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDir() / "pptx")) {
    const std::string input = entry.path().string();
    SCOPED_TRACE(input);
    const std::string output = temp_.file(entry.path().stem().string() + ".pptx");
    auto presentation = open(input);
    const int slides = presentation->slides()->count();
    presentation->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    presentation->close();

    auto reopened = open(output);
    EXPECT_EQ(reopened->slides()->count(), slides);
    reopened->close();
    const auto fresh = testsupport::newProblems(testsupport::checkPackage(output), {testsupport::checkPackage(input)});
    for (const auto& problem : fresh) ADD_FAILURE() << output << ": " << problem;
    slideCounts[output] = slides;
    inputs[output] = input;
  }

  if (!haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const auto pdfDir = temp_.path() / "pdf";
  std::filesystem::create_directories(pdfDir);
  std::vector<std::string> files;
  for (const auto& [file, count] : slideCounts) files.push_back(file);
  convertToPdf(files, pdfDir, temp_.path() / "profile");
  for (const auto& [file, count] : slideCounts) {
    const auto pdf = pdfDir / (std::filesystem::path(file).stem().string() + ".pdf");
    if (!std::filesystem::exists(pdf)) {
      // Some decks are beyond LibreOffice as they come; only a deck it renders
      // must render after the round trip.
      const auto inputPdfDir = temp_.path() / "input-pdf";
      std::filesystem::create_directories(inputPdfDir);
      convertToPdf({inputs[file]}, inputPdfDir, temp_.path() / "profile");
      EXPECT_FALSE(std::filesystem::exists(inputPdfDir / (std::filesystem::path(inputs[file]).stem().string() + ".pdf")))
          << "LibreOffice renders " << inputs[file] << " but not its saved copy";
      continue;
    }
    EXPECT_EQ(pdfPages(pdf), std::max(count - hiddenSlides(file), 1)) << file;
  }
}

}  // namespace
}  // namespace deckweld::engine::testing

// deckweld-legacy-bench: what LibreOffice costs a join of ten 97-2003 decks
// into a 97-2003 joined.ppt, with one LibreOffice started per conversion and
// with one shared LibreOffice that every conversion is handed to (ended at
// every quit of the engine, or kept across them). Prints the figures; it is
// not a test.
//
//   deckweld-legacy-bench [folder-with-ppt-files]
//
// Without a folder it takes ten decks of the corpus (DECKWELD_CORPUS_DIR/ppt),
// or, when the corpus is absent, ten decks made in code and turned into .ppt
// first (not timed).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/ConsolePlatform.h"
#include "core/PathHelpers.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "filelist/DropHandler.h"
#include "join/JoinDriver.h"
#include "join/PowerPointJoin.h"
#include "platform/Platform.h"
#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Ten corpus decks LibreOffice reads in reasonable time (the one with sound
// waits on the media framework for 20 s and would only add a constant).
const char* const kCorpusDecks[] = {"slide_master.ppt",
                                    "WithComments.ppt",
                                    "42520.ppt",
                                    "56260.ppt",
                                    "testPPT_EmbeddedPDF.ppt",
                                    "SimpleMacro.ppt",
                                    "bug56240.ppt",
                                    "ecdl+paris2001.ppt",
                                    "ecdl paris.ppt",
                                    "br.com.tvcamboriu.www_pps_Pensar_5b1_5d.ppt"};

struct Mode {
  const char* name;
  bool shared;
  int keepMilliseconds;  // how long the shared LibreOffice outlives an engine quit
};
constexpr Mode kModes[] = {{"one LibreOffice per conversion", false, 0},
                           {"shared LibreOffice, ended at every engine quit", true, 0},
                           {"shared LibreOffice, kept across engine quits", true, 30000}};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool isOle2(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  return in && std::string(magic, 8) == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

std::vector<std::string> inputDecks(int argc, char** argv, const std::string& scratch) {
  std::vector<std::string> decks;
  if (argc > 1) {
    for (const auto& entry : fs::directory_iterator(argv[1])) {
      if (entry.path().extension() == ".ppt" && decks.size() < 10) decks.push_back(entry.path().string());
    }
    return decks;
  }
  const std::string corpus = std::string(DECKWELD_CORPUS_DIR) + "/ppt/";
  for (const char* name : kCorpusDecks) {
    if (fs::exists(corpus + name)) decks.push_back(corpus + name);
  }
  if (decks.size() == 10) return decks;
  std::printf("corpus not found: making ten decks in code and turning them into .ppt first\n");
  decks.clear();
  engine::LibreOfficeConverter maker;
  for (int i = 1; i <= 10; ++i) {
    deckbuilder::DeckBuilder deck("Deck " + std::to_string(i));
    for (int s = 0; s < 2 + i % 4; ++s) deck.addSlide(deckbuilder::SlideSpec().withLayout(s % 3));
    const std::string pptx = scratch + "/made-" + std::to_string(i) + ".pptx";
    deck.save(pptx);
    const std::string ppt = scratch + "/made-" + std::to_string(i) + ".ppt";
    maker.toLegacy(pptx, ppt);
    decks.push_back(ppt);
  }
  return decks;
}

// Every deck converted to Open XML and the package back to 97-2003, the
// converter kept for the whole run.
double conversionsOnly(const std::vector<std::string>& decks, const Mode& mode, const std::string& out,
                       int& starts) {
  engine::LibreOfficeConverter converter(
      {.sharedInstance = mode.shared, .keepAfterShutdown = std::chrono::milliseconds(mode.keepMilliseconds)});
  const auto start = Clock::now();
  int i = 0;
  for (const auto& deck : decks) {
    const std::string package = converter.toOpenXml(deck);
    converter.toLegacy(package, out + "/converted-" + std::to_string(++i) + ".ppt");
  }
  const double seconds = secondsSince(start);
  starts = converter.officeStarts();
  return seconds;
}

// The real join of the ten decks through the engine and the join driver,
// into a 97-2003 joined.ppt.
double join(const std::vector<std::string>& decks, const Mode& mode, const std::string& folder, int& starts,
            bool& legacyOutput) {
  ConsolePlatform console(
      {.out = stderr, .terminal = false, .answerYes = true, .outputFolder = folder + "/"});
  Platform& platform = console.platform;
  auto converter = std::make_shared<engine::LibreOfficeConverter>(engine::LibreOfficeOptions{
      .sharedInstance = mode.shared, .keepAfterShutdown = std::chrono::milliseconds(mode.keepMilliseconds)});
  const auto server = engine::registerPresentationEngine(console.registry, converter);
  addDroppedFiles(platform, DropData{true, decks});

  const auto start = Clock::now();
  PowerPointJoinSteps steps(platform);
  JoinDriver driver(platform, &steps);
  driver.startJoining();
  const double seconds = secondsSince(start);
  starts = converter->officeStarts();
  legacyOutput = isOle2(outputFileIn(folder));
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "legacy-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string scratch = pattern;
  const auto decks = inputDecks(argc, argv, scratch);
  std::printf("%zu decks\n", decks.size());

  // Within one converter's life the two shared ways are the same.
  for (const Mode& mode : {kModes[0], kModes[2]}) {
    const std::string out = scratch + "/convert-" + (mode.shared ? "shared" : "each");
    fs::create_directories(out);
    int starts = 0;
    const double seconds = conversionsOnly(decks, mode, out, starts);
    std::printf("conversions (10 to Open XML + 10 to 97-2003), %s: %.1f s, %d LibreOffice starts\n",
                mode.name, seconds, starts);
    std::fflush(stdout);
  }
  int run = 0;
  for (const Mode& mode : kModes) {
    const std::string out = scratch + "/join-" + std::to_string(++run);
    fs::create_directories(out);
    int starts = 0;
    bool legacyOutput = false;
    const double seconds = join(decks, mode, out, starts, legacyOutput);
    std::printf("join of ten decks into joined.ppt (%s), %s: %.1f s, %d LibreOffice starts\n",
                legacyOutput ? "97-2003" : "NOT 97-2003", mode.name, seconds, starts);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}

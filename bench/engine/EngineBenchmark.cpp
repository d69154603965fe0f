// deckweld-engine-bench: how fast the presentation engine joins decks made in
// code, with the call sequence of the join (open the first deck and save it as
// the output; then per further deck open it and the output, copy, paste and
// re-apply design and colour scheme per slide, save the output over itself,
// quit). Prints figures; it is not a test.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/Server.h"
#include "platform/Failure.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace {

using namespace deckweld;
using Clock = std::chrono::steady_clock;

// Writes deck0.pptx, deck1.pptx and so on into folder and returns their paths in that order. Slide
// s gets layout s % 3 and a drawn picture 64 + s % 5 wide. Every fifth slide from 0 gets notes,
// and slides where s % 7 == 3 get a chart, so with 20 slides the charts are on slides 3, 10 and
// 17.
std::vector<std::string> buildDecks(const std::filesystem::path& folder, int decks, int slidesPerDeck,
                                    std::size_t bigMediaBytes) {
  std::vector<std::string> paths;
  // The fixed seed makes each run write the same medium bytes, so figures compare across runs.
  std::mt19937 random(7);
  for (int d = 0; d < decks; ++d) {
    deckbuilder::DeckBuilder deck("Deck" + std::to_string(d));
    deckbuilder::DesignSpec design;
    design.name = "Design " + std::to_string(d % 4);  // four designs among the decks
    // Colour 4 follows d % 4. For example, d = 5 gives 0x204060 + 0x101010 = 0x305070, the same as
    // deck 1.
    design.colors.colors[4] = 0x204060u + static_cast<std::uint32_t>(d % 4) * 0x101010u;
    deck.setDefaultDesign(design);
    for (int s = 0; s < slidesPerDeck; ++s) {
      deckbuilder::SlideSpec slide;
      slide.withLayout(s % 3).withPicture(deckbuilder::PictureSpec::drawn(64 + s % 5, 48));
      if (s % 5 == 0) slide.withNotes("Notes of slide " + std::to_string(s));
      if (s % 7 == 3) slide.withChart();
      // Only slide 0 of each deck, and only when bigMediaBytes is nonzero, is given a picture of
      // that many random bytes declared as a 640 by 480 jpeg.
      if (s == 0 && bigMediaBytes > 0) {
        std::string bytes(bigMediaBytes, '\0');
        for (auto& c : bytes) c = static_cast<char>(random());
        slide.withPicture(deckbuilder::PictureSpec::fromBytes(std::move(bytes), "jpeg", 640, 480));
      }
      deck.addSlide(slide);
    }
    const auto path = folder / ("deck" + std::to_string(d) + ".pptx");
    deck.save(path.string());
    paths.push_back(path.string());
  }
  return paths;
}

// Each step makes a fresh application object and quits it. So every further deck's step opens the
// output again and saves it over itself, and each deck adds the cost of the whole output so far.
void join(ProcessAutomationRegistry& registry, const std::vector<std::string>& decks,
          const std::string& output) {
  {
    auto app = registry.createObject(automation::kApplicationClass);
    auto first = app->presentations()->open(decks.front());
    // If saving in the presentation format throws a Failure, the first deck is saved in the Open
    // XML format instead.
    try {
      first->saveAs(output, automation::ppSaveAsPresentation);
    } catch (const Failure&) {
      first->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    }
    app->quit();
  }
  for (std::size_t i = 1; i < decks.size(); ++i) {
    auto app = registry.createObject(automation::kApplicationClass);
    auto source = app->presentations()->open(decks[i]);
    auto target = app->presentations()->open(output);
    auto slides = source->slides();
    // Slides are numbered from 1 to count().
    for (int s = 1; s <= slides->count(); ++s) {
      auto slide = slides->item(s);
      slide->copy();
      auto pasted = target->slides()->paste(automation::kPasteAtEnd);
      // After each paste, the design and colour scheme are read from the source slide and set on
      // the pasted slide.
      pasted->setDesign(slide->design());
      pasted->setColorScheme(slide->colorScheme());
    }
    target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    app->quit();
  }
}

// ru_maxrss is the peak resident size of this process so far, in kilobytes on Linux. It never
// falls.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void run(const char* label, int decks, int slidesPerDeck, std::size_t bigMedia) {
  // The process id in the folder name keeps runs that overlap from sharing files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("deckweld-engine-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto paths = buildDecks(folder, decks, slidesPerDeck, bigMedia);
  ProcessAutomationRegistry registry;
  engine::registerPresentationEngine(registry);
  const std::string output = (folder / "joined.ppt").string();
  const long before = peakKilobytes();
  double best = 1e9;
  // Each of the three rounds starts with no output file, and only the shortest wall time is kept.
  for (int round = 0; round < 3; ++round) {
    std::filesystem::remove(output);
    const auto start = Clock::now();
    join(registry, paths, output);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  // The last figure is the peak after the joins minus the peak taken before them, so it shows only
  // growth beyond what building the decks had already reached.
  std::printf(
      "%-28s %4d decks x %4d slides = %5d slides: %7.3f s (best of 3), output %6.1f MB, peak RSS %6.1f MB "
      "(%+.1f)\n",
      label, decks, slidesPerDeck, decks * slidesPerDeck, best,
      static_cast<double>(std::filesystem::file_size(output)) / 1e6,
      static_cast<double>(peakKilobytes()) / 1024, static_cast<double>(peakKilobytes() - before) / 1024);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  // With three arguments, the third is shifted left by 20 bits to give bytes. For example, 5 40 2
  // joins 5 decks of 40 slides, each deck carrying 2097152 bytes of medium.
  if (argc == 4) {  // decks, slides per deck, megabytes of one medium per deck
    run("join", std::atoi(argv[1]), std::atoi(argv[2]), static_cast<std::size_t>(std::atoi(argv[3])) << 20);
    return 0;
  }
  // Without those arguments, three fixed cases run. The first two have only drawn pictures; the
  // third puts an 8 MiB medium on each deck's first slide.
  run("join, small pictures", 10, 20, 0);
  run("join, small pictures", 10, 100, 0);
  run("join, 8 MB medium per deck", 10, 20, 8u << 20);
  return 0;
}

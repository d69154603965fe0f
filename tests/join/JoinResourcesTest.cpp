// What a join holds while it runs follows what it is copying, not how many
// files came before it nor where in the list a deck stands: deckweld-join run
// as a user runs it, under a low limit of open files, and measured for the
// most memory it took.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/join/JoinCommand.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;
using testsupport::ChildLimits;
using testsupport::JoinRun;
using testsupport::kMemoryMeasurable;
using testsupport::runJoin;
using testsupport::slideCount;

class JoinResources : public testsupport::JoinCommandTest {
 protected:
  std::string out() const { return (folder / "out").string(); }
  std::string output() const { return (folder / "out" / "joined.ppt").string(); }
};

// Each input is closed once it is joined: under a limit of 128 open files,
// soft and hard alike so that raising the soft one cannot hide a leak, two
// thousand decks join whole.
TEST_F(JoinResources, TwoThousandDecksJoinWholeUnderALimitOfOpenFiles) {
  constexpr int kDecks = 2000;
  deckbuilder::DeckBuilder builder("Small");
  builder.addSlide({});
  const std::string bytes = builder.bytes();
  fs::create_directories(folder / "decks");
  std::vector<std::string> arguments{"--out", out()};
  for (int i = 0; i < kDecks; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "deck%04d.pptx", i);
    const fs::path path = folder / "decks" / name;
    std::ofstream(path, std::ios::binary) << bytes;
    arguments.push_back(path.string());
  }
  ChildLimits limits;
  limits.openFilesLimit = 128;
  const JoinRun run = runJoin(arguments, noOffice(), limits);
  EXPECT_EQ(run.status, 0) << run.errors.substr(run.errors.size() > 4000 ? run.errors.size() - 4000 : 0);
  EXPECT_EQ(run.errors.find("Too many open files"), std::string::npos);
  EXPECT_EQ(slideCount(output()), kDecks);
  EXPECT_TRUE(testsupport::checkPackage(output()).empty());
}

// Eight slides of nearly 16 MB of text each: their parts are let go once
// pasted, whether the deck makes the output or is pasted behind a small one.
// The small deck is of another slide size and text size, so that every large
// slide is changed when it is pasted (fitted, its text sizes written).
TEST_F(JoinResources, ADeckOfLargeSlidesTakesTheSameMemoryFirstOrSecond) {
  constexpr int kSlides = 8;
  constexpr std::size_t kSlideBytes = (16u << 20) - (64u << 10);
  deckbuilder::DeckBuilder builder("Large");
  for (int i = 0; i < kSlides; ++i) builder.addSlide({});
  auto parts = builder.parts();
  const std::string run = "<a:r><a:rPr lang=\"en-US\"/><a:t>word </a:t></a:r>";
  for (auto& part : parts) {
    if (part.name.rfind("ppt/slides/slide", 0) != 0) continue;
    std::string runs;
    runs.reserve(kSlideBytes);
    while (part.bytes.size() + runs.size() + run.size() < kSlideBytes) runs += run;
    const std::size_t end = part.bytes.find("</a:r>");
    ASSERT_NE(end, std::string::npos);
    part.bytes.insert(end + 6, runs);
  }
  const std::string large = (folder / "Large.pptx").string();
  std::ofstream(large, std::ios::binary) << deckbuilder::zipParts(parts);
  parts.clear();
  deckbuilder::DeckBuilder smallBuilder("Small");
  smallBuilder.setSlideSize(deckbuilder::SlideSize::standard());
  smallBuilder.setDefaultTextSize(2000);
  for (int i = 0; i < 2; ++i) smallBuilder.addSlide({});
  const std::string small = (folder / "Small.pptx").string();
  smallBuilder.save(small);

  for (const auto& [place, files] :
       {std::pair{"first", std::vector{large, small}}, std::pair{"second", std::vector{small, large}}}) {
    SCOPED_TRACE(std::string("the large deck in ") + place + " place");
    fs::remove(output());
    std::vector<std::string> arguments{"--out", out()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const JoinRun joined = runJoin(arguments, noOffice());
    EXPECT_EQ(joined.status, 0) << joined.errors;
    EXPECT_EQ(slideCount(output()), kSlides + 2);
    EXPECT_TRUE(testsupport::checkPackage(output()).empty());
    std::printf("[ memory   ] 8 x 16 MB deck %s: peak %ld MB\n", place, joined.peakKilobytes / 1024);
    if (kMemoryMeasurable) {
      EXPECT_LT(joined.peakKilobytes, 300L * 1024);
    }
  }
}

}  // namespace
}  // namespace deckweld

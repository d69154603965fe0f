// deckweld-join's FILE@RANGES and --name, run as a user runs them: a separate
// process, its exit status, its messages and the output it writes checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/join/JoinCommand.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;
using deckbuilder::DeckBuilder;
using deckbuilder::SlideSpec;

using testsupport::JoinRun;
using testsupport::readAll;

// A package's slides in show order: each slide's part and its title, the
// text holding " slide " ("<deck> slide <n>", which the deck builder gives
// every slide), and the parts its jumps (slide relationships) lead to.
struct ShownSlide {
  std::string part;
  std::string title;
  std::vector<std::string> jumps;
};

std::string relationshipsOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

std::vector<ShownSlide> slidesOf(const std::string& path) {
  std::map<std::string, std::string> parts;
  for (auto& entry : testsupport::readPackage(path)) parts[entry.name] = std::move(entry.content);
  pugi::xml_document presentation;
  pugi::xml_document relationships;
  presentation.load_string(parts["ppt/presentation.xml"].c_str());
  relationships.load_string(parts[relationshipsOf("ppt/presentation.xml")].c_str());
  std::vector<ShownSlide> slides;
  for (const auto& listed :
       presentation.select_nodes("/*/*[local-name()='sldIdLst']/*[local-name()='sldId']")) {
    const std::string id = listed.node().attribute("r:id").value();
    ShownSlide shown;
    shown.part =
        "ppt/" +
        std::string(
            relationships.select_node(("//*[@Id='" + id + "']").c_str()).node().attribute("Target").value());
    pugi::xml_document slide;
    slide.load_string(parts[shown.part].c_str());
    for (const auto& text : slide.select_nodes("//*[local-name()='t']")) {
      const std::string value = text.node().text().get();
      if (value.find(" slide ") != std::string::npos) shown.title = value;
    }
    pugi::xml_document own;
    own.load_string(parts[relationshipsOf(shown.part)].c_str());
    for (const auto& rel : own.select_nodes("//*[local-name()='Relationship']")) {
      const std::string type = rel.node().attribute("Type").value();
      if (type.size() > 6 && type.compare(type.size() - 6, 6, "/slide") == 0)
        shown.jumps.push_back("ppt/slides/" +
                              fs::path(rel.node().attribute("Target").value()).filename().string());
    }
    slides.push_back(shown);
  }
  return slides;
}

std::vector<std::string> titlesOf(const std::string& path) {
  std::vector<std::string> titles;
  for (const ShownSlide& slide : slidesOf(path)) titles.push_back(slide.title);
  return titles;
}

class SlideSelectionJoin : public testsupport::JoinCommandTest {
 protected:
  // deck(name, n): its slides are titled "<name> slide 1" ... "<name> slide <n>".
  std::string save(DeckBuilder& builder, const std::string& fileName) {
    const std::string path = (folder / fileName).string();
    builder.save(path);
    return path;
  }
  fs::path out() const { return folder / "out"; }
  std::string output(const std::string& name = "joined.ppt") const { return (out() / name).string(); }
  std::map<std::string, std::string> outContents() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(out()))
      contents[entry.path().filename().string()] =
          fs::is_directory(entry.path()) ? "(folder)" : readAll(entry.path());
    return contents;
  }

  // deckweld-join with LibreOffice kept off the PATH, unless a PATH is given.
  JoinRun join(std::vector<std::string> arguments, const std::string& searchPath = {}) const {
    arguments.insert(arguments.begin(), {"--out", out().string()});
    return testsupport::runJoin(arguments, searchPath.empty() ? noOffice() : searchPath,
                                {"HOME=" + folder.string()});
  }
};

// The arguments after --out, with A (5 slides) and B (3 slides) standing for
// their paths, and the titles the output holds in order.
struct SelectionCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> titles;
};

class SlideSelectionJoinOrder : public SlideSelectionJoin,
                                public testing::WithParamInterface<SelectionCase> {};

TEST_P(SlideSelectionJoinOrder, HoldsTheSelectedSlidesInTheOrderGiven) {
  const std::map<std::string, std::string> decks = {{"A", deck("A", 5)}, {"B", deck("B", 3)}};
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) {
    const auto at = argument.find('@');
    arguments.push_back(decks.at(argument.substr(0, at)) +
                        (at == std::string::npos ? "" : argument.substr(at)));
  }
  const JoinRun run = join(arguments);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(titlesOf(output()), GetParam().titles);
  EXPECT_EQ(testsupport::checkPackage(output()), std::vector<std::string>{});
  EXPECT_EQ(outContents().size(), 1u) << "nothing beside the output";
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SlideSelectionJoinOrder,
    testing::Values(
        // First, the entry makes the output; second, it is appended to it.
        SelectionCase{"OneSlideFirst", {"A@3", "B"}, {"A slide 3", "B slide 1", "B slide 2", "B slide 3"}},
        SelectionCase{"OneSlideAppended", {"B@2", "A@4"}, {"B slide 2", "A slide 4"}},
        SelectionCase{"SingleSlidesInTheirOrder", {"A@4,1,5"}, {"A slide 4", "A slide 1", "A slide 5"}},
        SelectionCase{"ARange",
                      {"B", "A@2-4"},
                      {"B slide 1", "B slide 2", "B slide 3", "A slide 2", "A slide 3", "A slide 4"}},
        SelectionCase{"AReversedRangeFirst", {"A@5-2"}, {"A slide 5", "A slide 4", "A slide 3", "A slide 2"}},
        SelectionCase{
            "AReversedRangeAppended", {"B@1", "A@3-1"}, {"B slide 1", "A slide 3", "A slide 2", "A slide 1"}},
        SelectionCase{"TheLastTwo", {"A@-2", "B@-1"}, {"A slide 4", "A slide 5", "B slide 3"}},
        SelectionCase{"OneFileTwiceWithRepeats",
                      {"A@2,2", "B@3", "A@1-2"},
                      {"A slide 2", "A slide 2", "B slide 3", "A slide 1", "A slide 2"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A selection that is refused stops deckweld-join before anything is done:
// the old output stays as it was, and nothing is set aside or locked.
struct RefusedCase {
  const char* name;
  std::string ranges;  // after A's path (5 slides)
};

class SlideSelectionRefused : public SlideSelectionJoin, public testing::WithParamInterface<RefusedCase> {};

TEST_P(SlideSelectionRefused, ExitsWithTwoAndTouchesNothing) {
  const std::string a = deck("A", 5);
  std::ofstream(output()) << "an old output";
  const auto before = outContents();
  const JoinRun run = join({deck("B", 3), a + GetParam().ranges});
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_EQ(run.errors.rfind("deckweld-join: " + a + GetParam().ranges + ": ", 0), 0u) << run.errors;
  EXPECT_EQ(run.errors.find("Processing"), std::string::npos) << run.errors;
  EXPECT_EQ(outContents(), before);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SlideSelectionRefused,
                         testing::Values(RefusedCase{"BeyondTheDeck", "@9"},
                                         RefusedCase{"ARangeBeyond", "@4-6"},
                                         RefusedCase{"MoreLastThanThereAre", "@-6"},
                                         RefusedCase{"Zero", "@0"}, RefusedCase{"Malformed", "@1-x"},
                                         RefusedCase{"Empty", "@"}, RefusedCase{"ANonexistentFile", "x@1"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SlideSelectionJoin, AFileWhoseNameHoldsAnAtIsReachedWholeAndByRanges) {
  const std::string odd = deck("Odd", 3, "Odd@2.pptx");
  const JoinRun run = join({odd, odd + "@3"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(titlesOf(output()),
            (std::vector<std::string>{"Odd slide 1", "Odd slide 2", "Odd slide 3", "Odd slide 3"}));
}

// Jumps, a section and a custom show naming slides left out lose them; those
// naming slides that came along keep them, and the package stays sound.
TEST_F(SlideSelectionJoin, JumpsSectionsAndShowsToSlidesLeftOutDoNotDangle) {
  DeckBuilder builder("Links");
  builder.addSlide(SlideSpec().withJumpTo(3, "To three").withJumpTo(2, "To two"));
  builder.addSlide(SlideSpec().withJumpTo(1, "To one"));
  builder.addSlide(SlideSpec().withJumpTo(1, "Back"));
  builder.addCustomShow({"Tour", {3, 1}});
  builder.addSection({"Start", {1, 2}});
  builder.addSection({"End", {3}});
  const std::string links = save(builder, "Links.pptx");
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "selection first" : "selection appended");
    std::vector<std::string> arguments = {links + "@2,1"};
    if (!first) arguments.insert(arguments.begin(), deck("B", 1));
    const JoinRun run = join(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(testsupport::checkPackage(output()), std::vector<std::string>{});
    std::vector<ShownSlide> slides = slidesOf(output());
    if (!first) slides.erase(slides.begin());
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_EQ(slides[0].title, "Links slide 2");
    EXPECT_EQ(slides[1].title, "Links slide 1");
    // Slide 2's jump to slide 1 and slide 1's to slide 2 lead to the slides
    // that came along; slide 1's jump to slide 3 is gone.
    EXPECT_EQ(slides[0].jumps, std::vector<std::string>{slides[1].part});
    EXPECT_EQ(slides[1].jumps, std::vector<std::string>{slides[0].part});
    std::string everySlide;
    for (const auto& entry : testsupport::readPackage(output())) {
      if (entry.name.rfind("ppt/slides/slide", 0) == 0) everySlide += entry.content;
    }
    EXPECT_EQ(everySlide.find("Links slide 3"), std::string::npos) << "slide 3 came along";
  }
}

// A selection is whole when every slide it selects is in the output: one
// that avoids a slide that cannot be pasted is whole, one that holds it is
// counted short by the slides it selected.
struct DamagedCase {
  const char* name;
  bool first;
  std::string ranges;  // of a deck of three whose slide 2 is malformed
  int status;
  std::vector<std::string> titles;
};

class SlideSelectionOfADamagedDeck : public SlideSelectionJoin,
                                     public testing::WithParamInterface<DamagedCase> {};

TEST_P(SlideSelectionOfADamagedDeck, CountsTheSelectedSlides) {
  const DamagedCase& c = GetParam();
  const std::string damaged = damagedDeck("Damaged", 3, 2, "damaged.pptx");
  std::vector<std::string> arguments = {damaged + c.ranges};
  arguments.insert(c.first ? arguments.end() : arguments.begin(), deck("B", 1));
  const JoinRun run = join(arguments);
  EXPECT_EQ(run.status, c.status) << run.errors;
  std::vector<std::string> titles = titlesOf(output());
  titles.erase(c.first ? titles.end() - 1 : titles.begin());
  EXPECT_EQ(titles, c.titles);
  if (c.status != 0) {
    EXPECT_NE(run.errors.find(" " + damaged + ": only 2 of its 3 slides were joined"), std::string::npos)
        << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SlideSelectionOfADamagedDeck,
    testing::Values(
        DamagedCase{"AvoidingItFirst", true, "@3,1", 0, {"Damaged slide 3", "Damaged slide 1"}},
        DamagedCase{"AvoidingItAppended", false, "@3,1", 0, {"Damaged slide 3", "Damaged slide 1"}},
        DamagedCase{"HoldingItFirst", true, "@3-1", 3, {"Damaged slide 3", "Damaged slide 1"}},
        DamagedCase{"HoldingItAppended", false, "@3-1", 3, {"Damaged slide 3", "Damaged slide 1"}}),
    [](const auto& test) { return std::string(test.param.name); });

// --name: the output's name in the output folder.
struct NameCase {
  const char* name;
  std::vector<std::string> options;
  int status;
  std::string written;  // the file written, or empty when nothing may be
};

class OutputName : public SlideSelectionJoin, public testing::WithParamInterface<NameCase> {};

TEST_P(OutputName, WritesThatFileOrRefusesTheCommandLine) {
  const NameCase& c = GetParam();
  std::vector<std::string> arguments = c.options;
  arguments.push_back(deck("A", 2));
  const JoinRun run = join(arguments);
  EXPECT_EQ(run.status, c.status) << run.errors;
  if (c.written.empty()) {
    EXPECT_TRUE(outContents().empty()) << run.errors;
    EXPECT_EQ(run.errors.rfind("deckweld-join: --name", 0), 0u) << run.errors;
    return;
  }
  EXPECT_EQ((std::set<std::string>{c.written}), [&] {
    std::set<std::string> names;
    for (const auto& [name, content] : outContents()) names.insert(name);
    return names;
  }());
  // An Open XML package under either ending.
  EXPECT_EQ(readAll(output(c.written)).rfind("PK", 0), 0u);
  EXPECT_EQ(titlesOf(output(c.written)), (std::vector<std::string>{"A slide 1", "A slide 2"}));
}

INSTANTIATE_TEST_SUITE_P(Names, OutputName,
                         testing::Values(NameCase{"Ppt", {"--name", "Week 12.ppt"}, 0, "Week 12.ppt"},
                                         NameCase{"Pptx", {"--name=week.pptx"}, 0, "week.pptx"},
                                         NameCase{
                                             "EndingInCapitals", {"--name", "WEEK.PPTX"}, 0, "WEEK.PPTX"},
                                         NameCase{"Empty", {"--name", ""}, 2, ""},
                                         NameCase{"WithAFolder", {"--name", "sub/week.ppt"}, 2, ""},
                                         NameCase{"Parent", {"--name", ".."}, 2, ""},
                                         NameCase{"Hidden", {"--name", ".week.ppt"}, 2, ""},
                                         NameCase{"NoPresentationEnding", {"--name", "week.pdf"}, 2, ""},
                                         NameCase{"NoEndingAtAll", {"--name", "week"}, 2, ""},
                                         NameCase{"Ppt97WithPptx", {"--ppt97", "--name", "week.pptx"}, 2, ""},
                                         NameCase{"Missing", {"--name"}, 2, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(OutputName, ThatIsAFolderIsRefusedAndTheFolderLeftAlone) {
  fs::create_directories(out() / "week.pptx" / "inside");
  const JoinRun run = join({"--name", "week.pptx", deck("A", 2)});
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_NE(run.errors.find("is a folder"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("Processing"), std::string::npos) << run.errors;
  EXPECT_EQ(outContents(), (std::map<std::string, std::string>{{"week.pptx", "(folder)"}}));
  EXPECT_TRUE(fs::is_directory(out() / "week.pptx" / "inside"));
}

// What deckweld-join says of the output names it by its name.
TEST_F(OutputName, NamesTheOutputInTheMessages) {
  const std::string missing = (folder / "missing.pptx").string();
  const JoinRun run = join({"--name", "week.pptx", deck("A", 1), missing});
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_NE(run.errors.find("These files are not (wholly) in week.pptx:\n " + missing + ": "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("Only 1 of 2 files is wholly in week.pptx."), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("joined.ppt"), std::string::npos) << run.errors;
}

TEST_F(OutputName, EndingInPptTakesThe97FormatWithPpt97) {
  const char* searchPath = std::getenv("PATH");
  if (!testsupport::haveLibreOffice() || searchPath == nullptr)
    GTEST_SKIP() << "LibreOffice is not installed";
  const JoinRun run = join({"--ppt97", "--name", "week.ppt", deck("A", 2) + "@2,1"}, searchPath);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  EXPECT_EQ(readAll(output("week.ppt")).rfind(ole2, 0), 0u);
  EXPECT_EQ(outContents().size(), 1u);
}

// The lock and the set-aside copy follow the name: a join into a folder
// whose joined.ppt another join holds still writes another name, replacing
// an old file of that name, while a second join of joined.ppt is refused.
TEST_F(OutputName, HasALockOfItsOwnSoOtherNamesInTheFolderDoNotWait) {
  std::ofstream(output("week.pptx")) << "an old output";
  const int held = ::open((out() / ".joined.ppt.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const JoinRun other = join({"--name", "week.pptx", deck("A", 2)});
  EXPECT_EQ(other.status, 0) << other.errors;
  EXPECT_EQ(titlesOf(output("week.pptx")), (std::vector<std::string>{"A slide 1", "A slide 2"}));
  const JoinRun same = join({"--name", "joined.ppt", deck("B", 1)});
  EXPECT_EQ(same.status, 1) << same.errors;
  ::close(held);
  std::set<std::string> names;
  for (const auto& [name, content] : outContents()) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{".joined.ppt.lock", "week.pptx"}));
}

}  // namespace
}  // namespace deckweld

// deckweld-join run as a user runs it: a separate process, its messages read
// from standard error, its exit status and its joined.ppt checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/join/JoinCommand.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/StandInOffice.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

using testsupport::ChildLimits;
using testsupport::errorsSoFar;
using testsupport::finishJoin;
using testsupport::JoinRun;
using testsupport::runJoin;
using testsupport::slideCount;
using testsupport::StartedJoin;
using testsupport::startJoin;

const std::string kJoinFailed =
    "Join failed. Please email support@deckweld.example a screenshot of this message if you have any "
    "questions.\n";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The last lines of a join that wrote joined.ppt without every file in it.
std::string joinedInPartEnd(int joined, int files) {
  const std::string count = std::to_string(joined) + " of " + std::to_string(files);
  return "Done.\nOnly " + count + (joined == 1 ? " files is" : " files are") +
         " wholly in joined.ppt. The error report before this message names the others.\n" + count +
         " files joined\n";
}

const std::string kNotJoinedReport = "Application Error: These files are not (wholly) in joined.ppt:\n";

// The lines of the end report that name the files not in joined.ppt, up to
// its location line.
std::vector<std::string> notJoinedLines(const std::string& errors) {
  std::vector<std::string> lines;
  const auto at = errors.find(kNotJoinedReport);
  if (at == std::string::npos) return lines;
  std::istringstream report(errors.substr(at + kNotJoinedReport.size()));
  for (std::string line; std::getline(report, line) && line.rfind("in Tarnvale", 0) != 0;)
    lines.push_back(line);
  return lines;
}

class CommandLineJoin : public testsupport::JoinCommandTest {
 protected:
  std::string out() const { return (folder / "out").string(); }
  std::string output() const { return (folder / "out" / "joined.ppt").string(); }
  // A file of the user's own that has the name the old output was once kept under.
  std::string usersPrevious() const { return (folder / "out" / ".previous.joined.ppt").string(); }
  std::set<std::string> outNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "out"))
      names.insert(entry.path().filename().string());
    return names;
  }
  static std::string readAll(const std::string& path) { return testsupport::readAll(path); }
  // A joined.ppt of 5 slides made by an earlier run.
  void earlierOutput() {
    const JoinRun run = runJoin({"--out", out(), deck("Alpha", 2), deck("Beta", 3)}, noOffice());
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(slideCount(output()), 5);
  }

  // A join that wrote joined.ppt with every file but `leftOut`: exit status 3,
  // the end message counts the files, the end report names that file alone,
  // and joined.ppt is a sound package of `slides` slides with nothing beside it.
  void expectAllButOneJoined(const JoinRun& run, const std::string& leftOut, int files, int slides) {
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_TRUE(endsWith(run.errors, joinedInPartEnd(files - 1, files))) << run.errors;
    const auto lines = notJoinedLines(run.errors);
    ASSERT_EQ(lines.size(), 1u) << run.errors;
    EXPECT_EQ(lines[0].rfind(" " + leftOut + ": ", 0), 0u) << run.errors;
    EXPECT_EQ(slideCount(output()), slides);
    EXPECT_TRUE(testsupport::checkPackage(output()).empty());
    EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"});
  }
};

TEST_F(CommandLineJoin, JoinsTheFilesInTheOrderGivenAndSaysDone) {
  const std::string a = deck("Alpha", 2);
  const std::string b = deck("Beta", 3);
  const JoinRun run = runJoin({"--out", (folder / "out").string(), a, b}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, " 50% Processing: Alpha.pptx\n100% Processing: Beta.pptx\nDone.\n");
  const std::string output = (folder / "out" / "joined.ppt").string();
  EXPECT_EQ(slideCount(output), 5);
  EXPECT_TRUE(testsupport::checkPackage(output).empty());
}

TEST_F(CommandLineJoin, ExitsWithOneAndTheJoinFailedMessageWhenNoOutputCouldBeMade) {
  const std::string missing = (folder / "missing.pptx").string();
  const JoinRun run = runJoin({"--out", (folder / "out").string(), missing}, noOffice());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Application Error: "), std::string::npos);
  EXPECT_NE(run.errors.find("in Tarnvale2021/08/31.Powerpoint1.CreateTarget at line 110\n\n"
                            "Please email screenshot of this message to support@deckweld.example\n"),
            std::string::npos);
  const std::string failed =
      "Join failed. Please email support@deckweld.example a screenshot of this message if you have any "
      "questions.\n";
  ASSERT_GE(run.errors.size(), failed.size());
  EXPECT_EQ(run.errors.substr(run.errors.size() - failed.size()), failed);
  EXPECT_FALSE(fs::exists(folder / "out" / "joined.ppt"));
}

// The output named as an input, first or second: it joins as it was before
// the run, never as the half-made new output.
class CommandLineJoinOfItsOwnOutput : public CommandLineJoin, public testing::WithParamInterface<bool> {};

TEST_P(CommandLineJoinOfItsOwnOutput, JoinsTheOldOutput) {
  earlierOutput();
  const std::string gamma = deck("Gamma", 1);
  const bool first = GetParam();
  const JoinRun run =
      runJoin({"--out", out(), first ? output() : gamma, first ? gamma : output()}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(endsWith(run.errors, "Done.\n")) << run.errors;
  EXPECT_EQ(slideCount(output()), 6);
  EXPECT_TRUE(testsupport::checkPackage(output()).empty());
  EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"});
}

INSTANTIATE_TEST_SUITE_P(Positions, CommandLineJoinOfItsOwnOutput, testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "First" : "Second"); });

TEST_F(CommandLineJoin, AFolderGivenLeavesTheOutputItHoldsOut) {
  earlierOutput();
  deck("Gamma", 1, "out/Gamma.pptx");
  // What an interrupted join leaves: the folder's lock file and a set-aside copy.
  std::ofstream(folder / "out" / ".joined.ppt.lock") << ".joined.ppt.previous-0123456789\n";
  std::ofstream(folder / "out" / ".joined.ppt.previous-0123456789") << "an old output";
  const JoinRun run = runJoin({"--out", out(), out()}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "100% Processing: Gamma.pptx\nDone.\n");
  EXPECT_EQ(slideCount(output()), 1);
}

TEST_F(CommandLineJoin, AFolderJoinsInNameOrderWhateverOrderTheFilesWereMadeIn) {
  fs::create_directories(folder / "decks");
  for (const char* name : {"03.pptx", "05.pptx", "b.pptx", "01.pptx", "A.pptx", "04.PPTX", "02.pptx"}) {
    deck(std::string("Deck ") + name, 1, std::string("decks/") + name);
  }
  const JoinRun run = runJoin({"--out", out(), (folder / "decks").string()}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> order;
  std::istringstream lines(run.errors);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("Processing: ");
    if (at != std::string::npos) order.push_back(line.substr(at + 12));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"01.pptx", "02.pptx", "03.pptx", "04.PPTX", "05.pptx", "A.pptx",
                                             "b.pptx"}));
}

// A join that makes nothing leaves the old joined.ppt exactly as it was.
TEST_F(CommandLineJoin, NoFileThatCanBeReadKeepsTheOldOutputAndSaysTheJoinFailed) {
  earlierOutput();
  const std::string before = readAll(output());
  const std::string garbage = (folder / "garbage.pptx").string();
  std::ofstream(garbage) << "not a presentation";
  const JoinRun run = runJoin({"--out", out(), garbage, (folder / "misspelt.pptx").string()}, noOffice());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(endsWith(run.errors, kJoinFailed)) << run.errors;
  EXPECT_EQ(run.errors.find("Done"), std::string::npos);
  EXPECT_EQ(readAll(output()), before);
  EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"});
}

TEST_F(CommandLineJoin, AnOutputThatIsAFolderIsNotDone) {
  fs::create_directories(folder / "out" / "joined.ppt" / "inside");
  const JoinRun run = runJoin({"--out", out(), deck("Alpha", 2)}, noOffice());
  EXPECT_EQ(run.status, 1) << run.errors;
  // Refused before anything is joined.
  EXPECT_NE(run.errors.find("joined.ppt is a folder"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("Processing"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "out" / "joined.ppt" / "inside"));
}

TEST_F(CommandLineJoin, ASkippedFileExitsWithThreeAndSaysHowManyJoined) {
  const std::string missing = (folder / "missing.pptx").string();
  const JoinRun run = runJoin({"--out", out(), deck("Alpha", 2), missing, deck("Beta", 3)}, noOffice());
  expectAllButOneJoined(run, missing, 3, 5);
}

TEST_F(CommandLineJoin, AReadOnlyOutputFolderKeepsItsOldUnrelatedOutput) {
  std::ofstream(output()) << "an old joined.ppt of someone else";
  fs::permissions(folder / "out", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  const JoinRun run = runJoin({"--out", out(), deck("Alpha", 2)}, noOffice(), ChildLimits{0, true});
  fs::permissions(folder / "out", fs::perms::owner_all);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.errors.find("Done."), std::string::npos);
  EXPECT_TRUE(endsWith(run.errors, kJoinFailed)) << run.errors;
  EXPECT_EQ(readAll(output()), "an old joined.ppt of someone else");
}

// The file system fills up during the join: the file-size limit of the child
// stands for it, so that writes past it fail as on a full disk.
TEST_F(CommandLineJoin, AFullFileSystemIsNeverCalledASuccess) {
  const std::string alpha = deck("Alpha", 2);
  const std::string big = deck("Big", 60);
  fs::create_directories(folder / "measure");
  ASSERT_EQ(runJoin({"--out", (folder / "measure").string(), alpha}, noOffice()).status, 0);
  const auto alphaSize = fs::file_size(folder / "measure" / "joined.ppt");
  ASSERT_GT(fs::file_size(big), alphaSize + 4096) << "the big deck must not fit beside the first";

  std::ofstream(output()) << "old";
  // Room for nothing: no output, the old one as it was.
  JoinRun run = runJoin({"--out", out(), alpha, big}, noOffice(), ChildLimits{alphaSize / 2, false});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.errors.find("Done."), std::string::npos);
  EXPECT_TRUE(endsWith(run.errors, kJoinFailed)) << run.errors;
  EXPECT_EQ(readAll(output()), "old");
  EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"});

  // Room for the first file only: what was joined is a whole package, and the
  // exit status and last line say that not everything is in it.
  run = runJoin({"--out", out(), alpha, big}, noOffice(), ChildLimits{alphaSize + 1024, false});
  expectAllButOneJoined(run, big, 2, 2);
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;  // "OUT" stands for the output folder
  int status;
  std::string message;
};

class CommandLineRefusals : public CommandLineJoin, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CommandLineRefusals, SaysWhyAndMakesNothing) {
  std::vector<std::string> arguments;
  for (const auto& a : GetParam().arguments) arguments.push_back(a == "OUT" ? (folder / "out").string() : a);
  const JoinRun run = runJoin(arguments, noOffice());
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(folder / "out" / "joined.ppt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefusals,
    testing::Values(RefusalCase{"NoFiles", {"--out", "OUT"}, 1, "No files added.\n"},
                    RefusalCase{"MissingFolder",
                                {"--out", "/nonexistent/folder", "x.pptx"},
                                1,
                                "Folder does not exist. Please select another folder.\n"},
                    RefusalCase{"NoOutOption", {"x.pptx"}, 2, "--out FOLDER is missing"},
                    RefusalCase{
                        "UnknownOption", {"--frobnicate", "--out", "OUT"}, 2, "unknown option --frobnicate"}),
    [](const auto& param) { return std::string(param.param.name); });

bool startsWith(const std::string& path, const std::string& magic) {
  std::ifstream in(path, std::ios::binary);
  std::string head(magic.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && head == magic;
}

const std::string kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const std::string kCorpus = DECKWELD_CORPUS_DIR;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// --- Output format, with the real LibreOffice on the PATH ---------------------

struct FormatCase {
  const char* name;
  bool legacyInput;  // a 97-2003 deck of the corpus among the inputs
  bool ppt97;
};

class CommandLineFormats : public CommandLineJoin, public testing::WithParamInterface<FormatCase> {};

// Open XML by default, .ppt inputs read through LibreOffice; with --ppt97 one
// conversion at the end makes a real 97-2003 file. LibreOffice leaves nothing
// in the temporary folder.
TEST_P(CommandLineFormats, WritesTheChosenFormatAndLeavesNoTemporaryFolder) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  std::vector<std::string> arguments = {"--out", (folder / "out").string()};
  if (GetParam().ppt97) arguments.push_back("--ppt97");
  arguments.push_back(deck("Alpha", 2));
  int slides = 2;
  if (GetParam().legacyInput) {
    const std::string legacy = kCorpus + "/ppt/slide_master.ppt";
    if (!fs::exists(legacy)) GTEST_SKIP() << "corpus not present";
    arguments.push_back(legacy);
    slides += 3;
  }
  arguments.push_back(deck("Beta", 1));
  slides += 1;
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  const JoinRun run = runJoin(arguments, "/usr/local/bin:/usr/bin:/bin", {"TMPDIR=" + temporary.string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Application Error"), std::string::npos) << run.errors;
  const std::string output = (folder / "out" / "joined.ppt").string();
  if (GetParam().ppt97) {
    EXPECT_TRUE(startsWith(output, kOle2Magic)) << "not a 97-2003 file";
  } else {
    EXPECT_TRUE(startsWith(output, "PK\x03\x04")) << "not an Open XML package";
    EXPECT_TRUE(testsupport::checkPackage(output).empty());
    EXPECT_EQ(slideCount(output), slides);
  }
  EXPECT_TRUE(fs::is_empty(temporary))
      << "left in the temporary folder: " << fs::directory_iterator(temporary)->path();
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineFormats,
                         testing::Values(FormatCase{"OpenXmlDecks", false, false},
                                         FormatCase{"PptInputWritesOpenXml", true, false},
                                         FormatCase{"Ppt97Option", false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CommandLineJoin, Ppt97WithoutLibreOfficeSaysItIsNeeded) {
  const JoinRun run = runJoin({"--ppt97", "--out", (folder / "out").string(), deck("Alpha", 1)}, noOffice());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("needs LibreOffice"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(folder / "out" / "joined.ppt"));
}

// --- A LibreOffice that hangs or fails (a script in its place) ---------------

// The stand-in LibreOffice in folder/fake-office, doing what the case says
// at every call.
testsupport::StandInOffice fakeOffice(const fs::path& folder, testsupport::OfficeBehaviour behaviour) {
  testsupport::StandInOffice office(folder / "fake-office", "");
  office.setBehaviour(behaviour, true);
  return office;
}

constexpr auto kHangs = testsupport::OfficeBehaviour::Hangs;
constexpr auto kFails = testsupport::OfficeBehaviour::Fails;

std::string legacyStandIn(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << kOle2Magic << std::string(504, '\0');
  return path.string();
}

struct FaultCase {
  const char* name;
  testsupport::OfficeBehaviour behaviour;
  bool legacyInputs;  // 97-2003 inputs (stand-ins), one of them listed twice
  bool ppt97;         // --ppt97: a conversion at the end
  const char* words;  // what the reports quote
  int told;           // reports quoting it before the end report
  int starts;         // LibreOffice starts in the whole join
};

class CommandLineOfficeFaults : public CommandLineJoin, public testing::WithParamInterface<FaultCase> {};

TEST_P(CommandLineOfficeFaults, AreToldAndLeaveNoTemporaryFolder) {
  const auto office = fakeOffice(folder, GetParam().behaviour);
  std::vector<std::string> arguments = {"--out", (folder / "out").string(), deck("Alpha", 2)};
  if (GetParam().ppt97) {
    arguments.insert(arguments.begin(), "--ppt97");
    arguments.push_back(deck("Beta", 1));
  }
  if (GetParam().legacyInputs) {
    const std::string first = legacyStandIn(folder / "first.ppt");
    arguments.push_back(first);
    arguments.push_back(legacyStandIn(folder / "second.pps"));
    arguments.push_back(first);
  }
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  const JoinRun run = runJoin(arguments, office.searchPath(),
                              {"TMPDIR=" + temporary.string(), "DECKWELD_LIBREOFFICE_TIME_LIMIT=1.5"});

  // joined.ppt is written, after error reports: joined in part.
  EXPECT_EQ(run.status, 3) << run.errors;
  // A LibreOffice that hangs is told once and not asked again; a file it
  // cannot read is told for that file, and the next file is asked as usual.
  // The end report gives each again as a file's reason.
  const std::string told = run.errors.substr(0, run.errors.find(kNotJoinedReport));
  EXPECT_EQ(occurrences(told, GetParam().words), static_cast<std::size_t>(GetParam().told)) << run.errors;
  EXPECT_EQ(office.calls(), GetParam().starts);
  // The count names the decks whose slides are in joined.ppt, never a legacy
  // file that was not converted.
  const int files = static_cast<int>(arguments.size()) - (GetParam().ppt97 ? 3 : 2);
  const int joined = GetParam().ppt97 ? 2 : 1;
  const std::string count = std::to_string(joined) + " of " + std::to_string(files) + " files joined\n";
  EXPECT_TRUE(
      endsWith(run.errors, GetParam().legacyInputs ? joinedInPartEnd(joined, files) : "Done.\n" + count))
      << run.errors;
  if (GetParam().legacyInputs) {
    const auto lines = notJoinedLines(run.errors);
    for (const char* name : {"first.ppt", "second.pps"})
      EXPECT_NE(occurrences(run.errors.substr(run.errors.find(kNotJoinedReport)), name), 0u) << run.errors;
    EXPECT_GE(lines.size(), 3u) << run.errors;
  }
  const std::string output = (folder / "out" / "joined.ppt").string();
  EXPECT_TRUE(startsWith(output, "PK\x03\x04")) << "the Open XML output stays";
  EXPECT_EQ(slideCount(output), GetParam().ppt97 ? 3 : 2);
  EXPECT_TRUE(fs::is_empty(temporary))
      << "left in the temporary folder: " << fs::directory_iterator(temporary)->path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOfficeFaults,
    testing::Values(FaultCase{"Hangs", kHangs, true, false, "did not finish converting", 1, 1},
                    FaultCase{"Fails", kFails, true, false, "Error: source file could not be loaded", 3, 4},
                    FaultCase{"FailsAtTheEnd", kFails, false, true, "Error: source file could not be loaded",
                              1, 2},
                    FaultCase{"HangsAtTheEnd", kHangs, false, true, "did not finish saving", 1, 1},
                    FaultCase{"FailsOnEveryInputAndAtTheEnd", kFails, true, true,
                              "Error: source file could not be loaded", 4, 5}),
    [](const auto& param) { return std::string(param.param.name); });

// A first file that cannot be read leaves joined.ppt to the next that can;
// the first is named as not joined.
struct FirstFileCase {
  const char* name;
  const char* kind;  // "garbage", "misspelt" or "legacy" (LibreOffice cannot convert it)
};

class CommandLineJoinWithABadFirstFile : public CommandLineJoin,
                                         public testing::WithParamInterface<FirstFileCase> {};

TEST_P(CommandLineJoinWithABadFirstFile, MakesTheOutputFromTheNextFile) {
  earlierOutput();
  const std::string kind = GetParam().kind;
  std::string path = noOffice();
  std::string first = (folder / "first.pptx").string();
  if (kind == "garbage") std::ofstream(first) << "not a presentation";
  if (kind == "legacy") {
    path = fakeOffice(folder, kFails).searchPath();
    first = legacyStandIn(folder / "first.ppt");
  }
  const JoinRun run = runJoin({"--out", out(), first, deck("Gamma", 1), deck("Delta", 2)}, path);
  expectAllButOneJoined(run, first, 3, 3);
}

INSTANTIATE_TEST_SUITE_P(FirstFiles, CommandLineJoinWithABadFirstFile,
                         testing::Values(FirstFileCase{"Garbage", "garbage"},
                                         FirstFileCase{"Misspelt", "misspelt"},
                                         FirstFileCase{"LegacyThatCannotBeConverted", "legacy"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A first deck with one malformed slide makes joined.ppt of its good slides;
// the decks after it are appended to that, not made the output over it.
TEST_F(CommandLineJoin, AFirstDeckWithAMalformedSlideKeepsItsGoodSlidesAndTheNextAreAppended) {
  deckbuilder::DeckBuilder builder("Damaged");
  for (int i = 0; i < 3; ++i) builder.addSlide({});
  auto parts = builder.parts();
  for (auto& part : parts) {
    if (part.name == "ppt/slides/slide2.xml") part.bytes.resize(part.bytes.rfind("</p:cSld>"));
  }
  const std::string damaged = (folder / "damaged.pptx").string();
  std::ofstream(damaged, std::ios::binary) << deckbuilder::zipParts(parts);

  const JoinRun run = runJoin({"--out", out(), damaged, deck("Gamma", 1), deck("Delta", 2)}, noOffice());
  expectAllButOneJoined(run, damaged, 3, 2 + 1 + 2);
}

// LibreOffice hangs on the first file: it is waited for once, the next deck
// makes joined.ppt, and no later legacy file is asked for or counted.
TEST_F(CommandLineJoin, AHungLibreOfficeIsWaitedForOnceAndNoLaterLegacyFileCounts) {
  const auto office = fakeOffice(folder, kHangs);
  const std::string first = legacyStandIn(folder / "first.ppt");
  const std::string second = legacyStandIn(folder / "second.pps");
  const std::string third = legacyStandIn(folder / "third.ppt");
  const JoinRun run = runJoin({"--out", out(), first, deck("Alpha", 2), second, deck("Beta", 1), third},
                              office.searchPath(), {"DECKWELD_LIBREOFFICE_TIME_LIMIT=1.5"});
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_EQ(office.calls(), 1);
  EXPECT_EQ(slideCount(output()), 3);
  EXPECT_TRUE(endsWith(run.errors, joinedInPartEnd(2, 5))) << run.errors;
  // The file LibreOffice hung on with its own reason, the others under the
  // reason it was given up for, once.
  const auto lines = notJoinedLines(run.errors);
  ASSERT_GE(lines.size(), 4u) << run.errors;
  EXPECT_EQ(lines[0].rfind(" " + first + ": ", 0), 0u) << run.errors;
  EXPECT_EQ(lines[1].rfind(" Passed over: ", 0), 0u) << run.errors;
  std::vector<std::string> passedOver;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    if (lines[k].rfind(" Passed over: ", 0) != 0) passedOver.push_back(lines[k]);
  }
  EXPECT_EQ(passedOver, (std::vector<std::string>{"  " + second, "  " + third})) << run.errors;
}

// A LibreOffice stand-in that converts: the one instance stays (it takes the
// lock of its placeholder) and each conversion is answered with a deck.
TEST_F(CommandLineJoin, APptListedTwiceIsConvertedOncePerJoin) {
  const testsupport::StandInOffice office(folder / "fake-office", deck("Answer", 2));
  const std::string old = legacyStandIn(folder / "old.ppt");
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  const JoinRun run = runJoin({"--out", (folder / "out").string(), deck("Alpha", 1), old, old},
                              office.searchPath(), {"TMPDIR=" + temporary.string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Application Error"), std::string::npos) << run.errors;
  EXPECT_EQ(slideCount((folder / "out" / "joined.ppt").string()), 5);
  EXPECT_EQ(office.conversions(), 1);
  EXPECT_TRUE(fs::is_empty(temporary));
}

// The processes the stand-in LibreOffice noted, once at least `count` are
// noted (none when they are not, within a generous bound).
std::vector<pid_t> notedOffices(const testsupport::StandInOffice& office, std::size_t count) {
  std::vector<pid_t> pids;
  for (int i = 0; i < 3000 && pids.size() < count; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pids = office.processes();
  }
  return pids.size() >= count ? pids : std::vector<pid_t>();
}

bool noneAlive(const std::vector<pid_t>& pids) {
  for (int i = 0; i < 600; ++i) {
    bool any = false;
    for (pid_t pid : pids) any = any || !testsupport::processGone(pid);
    if (!any) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The deck each slide of a joined file came from, by the titles the deck
// builder gives ("<deck> slide <n>"); "?" for a slide of none of them.
std::vector<std::string> slideDecks(const std::string& path, const std::vector<std::string>& decks) {
  std::vector<std::string> result;
  const testsupport::PackageView view(path);
  for (const auto& slide : view.slides()) {
    std::string found = "?";
    for (const auto& deck : decks) {
      if (view.content(slide).find(deck + " slide ") != std::string::npos) found = deck;
    }
    result.push_back(found);
  }
  return result;
}

// How long a step of a join under way may take on a busy machine.
constexpr std::chrono::seconds kPatience{300};

const std::string kStopping = "Stopping after the current file (a second signal ends at once).\n";
const std::string kEndedAtOnce = "Ended at once by a signal.\n";

// Every name in a folder tree, for a message.
std::string treeNames(const fs::path& folder) {
  std::string names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names += "\n " + entry.path().string();
  return names;
}

struct SecondSignalCase {
  int signal;
  bool savedBefore;  // a file was joined and saved before LibreOffice hung
};

class CommandLineJoinSecondSignal : public CommandLineJoin,
                                    public testing::WithParamInterface<SecondSignalCase> {};

// A first SIGINT or SIGTERM waits for the file being joined, here one that
// LibreOffice never finishes; a second ends the join at once, saying so in one
// line and nothing else (LibreOffice, ended under the join, is not reported as
// its failure). LibreOffice and its private folders go, and the output folder
// holds the last complete joined.ppt (the old one when nothing was saved),
// nothing else.
TEST_P(CommandLineJoinSecondSignal, EndsAtOnceLeavingTheLastCompleteOutputAndNothingElse) {
  const SecondSignalCase& c = GetParam();
  earlierOutput();
  const std::string old = readAll(output());
  const auto office = fakeOffice(folder, kHangs);
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  std::vector<std::string> arguments = {"--out", out()};
  if (c.savedBefore) arguments.push_back(deck("Gamma", 2));
  arguments.push_back(legacyStandIn(folder / "hangs.ppt"));
  arguments.push_back(deck("Delta", 1));
  const StartedJoin started = startJoin(arguments, office.searchPath(), {}, {"TMPDIR=" + temporary.string()});
  ASSERT_GT(started.pid, 0);
  const std::vector<pid_t> offices = notedOffices(office, 1);
  ::kill(started.pid, c.signal);
  // Two signals sent together may arrive as one: the second goes once the
  // first has been taken.
  const bool stopping = testsupport::eventually(
      [&] { return errorsSoFar(started).find(kStopping) != std::string::npos; }, kPatience);
  ::kill(started.pid, c.signal);
  const JoinRun run = finishJoin(started);
  ASSERT_FALSE(offices.empty()) << "LibreOffice was not started";
  EXPECT_TRUE(stopping) << run.errors;
  EXPECT_EQ(run.status, 128 + c.signal) << run.errors;
  const auto stoppedAt = run.errors.find(kStopping);
  ASSERT_NE(stoppedAt, std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.substr(stoppedAt + kStopping.size()), kEndedAtOnce) << run.errors;
  EXPECT_TRUE(noneAlive(offices)) << "LibreOffice outlived the join";
  EXPECT_TRUE(fs::is_empty(temporary)) << "left in the temporary folder:" << treeNames(temporary);
  EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"}) << treeNames(folder / "out");
  if (c.savedBefore) {
    EXPECT_EQ(slideDecks(output(), {"Gamma", "Alpha", "Beta"}), (std::vector<std::string>{"Gamma", "Gamma"}));
    EXPECT_TRUE(testsupport::checkPackage(output()).empty());
  } else {
    EXPECT_EQ(readAll(output()), old);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandLineJoinSecondSignal,
                         testing::Values(SecondSignalCase{SIGINT, true}, SecondSignalCase{SIGTERM, true},
                                         SecondSignalCase{SIGINT, false}, SecondSignalCase{SIGTERM, false}),
                         [](const auto& param) {
                           return std::string(param.param.signal == SIGINT ? "Int" : "Term") +
                                  (param.param.savedBefore ? "AfterASave" : "BeforeAnySave");
                         });

// SIGINT during a join of many files: the join stops after the file it is
// joining (a legacy file whose conversion waits for the test), joined.ppt
// holds exactly the files before the stop, replacing the old one, and the
// status says the join was stopped.
TEST_F(CommandLineJoin, SigintStopsAfterTheCurrentFileWithTheFilesSoFar) {
  earlierOutput();
  const fs::path go = folder / "go";
  const std::string answer = deck("Answer", 1);
  const testsupport::StandInOffice office(folder / "fake-office", answer, go);
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  std::vector<std::string> arguments = {"--out", out(), deck("Gamma", 1), deck("Delta", 2),
                                        legacyStandIn(folder / "middle.ppt")};
  const std::vector<std::string> later = {"Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa"};
  for (const auto& name : later) arguments.push_back(deck(name, 1));
  const StartedJoin started = startJoin(arguments, office.searchPath(), {}, {"TMPDIR=" + temporary.string()});
  ASSERT_GT(started.pid, 0);
  // Under way: the third file is being converted, and waits.
  const bool underWay = testsupport::eventually(
      [&] { return errorsSoFar(started).find("Processing: middle.ppt\n") != std::string::npos; }, kPatience);
  ::kill(started.pid, SIGINT);
  const bool stopping = testsupport::eventually(
      [&] { return errorsSoFar(started).find(kStopping) != std::string::npos; }, kPatience);
  std::ofstream(go).flush();
  const JoinRun run = finishJoin(started);
  EXPECT_TRUE(underWay) << run.errors;
  EXPECT_TRUE(stopping) << run.errors;
  EXPECT_EQ(run.status, 4) << run.errors;
  EXPECT_TRUE(
      endsWith(run.errors, "Joining was stopped. 3 of 9 files are in joined.ppt.\n3 of 9 files joined\n"))
      << run.errors;
  EXPECT_EQ(run.errors.find("Epsilon"), std::string::npos) << run.errors;
  std::vector<std::string> decks = {"Gamma", "Delta", "Answer", "Alpha", "Beta"};
  decks.insert(decks.end(), later.begin(), later.end());
  EXPECT_EQ(slideDecks(output(), decks), (std::vector<std::string>{"Gamma", "Delta", "Delta", "Answer"}));
  EXPECT_TRUE(testsupport::checkPackage(output()).empty());
  EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"});
  EXPECT_TRUE(noneAlive(notedOffices(office, 1))) << "LibreOffice outlived the join";
  EXPECT_TRUE(fs::is_empty(temporary)) << "left in the temporary folder:" << treeNames(temporary);
}

// --- One join per output folder ----------------------------------------------

const std::string kFolderBusy =
    "Another join is writing to this folder. Please wait until it has finished, or select another folder.\n";

// Every file of a folder and what it holds.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
  std::map<std::string, std::string> result;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    result[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return result;
}

// The lock of the output folder taken by the test process itself, exactly as
// a running join holds it: the overlap of two joins, made certain.
TEST_F(CommandLineJoin, AJoinIntoAFolderAnotherJoinHoldsIsRefusedAndTouchesNothing) {
  earlierOutput();
  deck("Mine", 1, "out/.previous.joined.ppt");
  const int held = ::open((folder / "out" / ".joined.ppt.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const auto before = folderContents(folder / "out");
  const JoinRun refused = runJoin({"--out", out(), deck("Gamma", 1)}, noOffice());
  EXPECT_EQ(refused.status, 1) << refused.errors;
  EXPECT_EQ(refused.errors, kFolderBusy);
  EXPECT_EQ(folderContents(folder / "out"), before);
  ::close(held);

  const JoinRun after = runJoin({"--out", out(), deck("Gamma", 1)}, noOffice());
  EXPECT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(slideDecks(output(), {"Gamma"}), std::vector<std::string>{"Gamma"});
}

// Two scripts started together into one folder: each is refused or runs
// whole, one after the other; joined.ppt holds the slides of exactly one.
TEST_F(CommandLineJoin, TwoJoinsStartedTogetherIntoOneFolderNeverMix) {
  const std::vector<std::string> first = {deck("Alpha", 6), deck("Beta", 5)};
  const std::vector<std::string> second = {deck("Gamma", 4), deck("Delta", 7)};
  const std::vector<std::string> firstSlides = [] {
    std::vector<std::string> slides(6, "Alpha");
    slides.insert(slides.end(), 5, "Beta");
    return slides;
  }();
  const std::vector<std::string> secondSlides = [] {
    std::vector<std::string> slides(4, "Gamma");
    slides.insert(slides.end(), 7, "Delta");
    return slides;
  }();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(output());
    JoinRun runs[2];
    std::thread other([&] { runs[1] = runJoin({"--out", out(), second[0], second[1]}, noOffice()); });
    runs[0] = runJoin({"--out", out(), first[0], first[1]}, noOffice());
    other.join();
    for (const auto& run : runs) {
      EXPECT_TRUE(run.status == 0 || (run.status == 1 && run.errors == kFolderBusy)) << run.errors;
    }
    ASSERT_TRUE(runs[0].status == 0 || runs[1].status == 0);
    const auto slides = slideDecks(output(), {"Alpha", "Beta", "Gamma", "Delta"});
    if (runs[1].status != 0) {
      EXPECT_EQ(slides, firstSlides);
    } else if (runs[0].status != 0) {
      EXPECT_EQ(slides, secondSlides);
    } else {
      EXPECT_TRUE(slides == firstSlides || slides == secondSlides) << testing::PrintToString(slides);
    }
    EXPECT_EQ(outNames(), std::set<std::string>{"joined.ppt"});
  }
}

// --- Files of the user's beside the output -----------------------------------

class CommandLineJoinBesideTheUsersPreviousFile : public CommandLineJoin,
                                                  public testing::WithParamInterface<bool> {};

// A file named .previous.joined.ppt is the user's: listed, it joins as
// itself; whether or not an old joined.ppt is there, it stays as it was.
TEST_P(CommandLineJoinBesideTheUsersPreviousFile, ReadsItAsItselfAndLeavesItAsItWas) {
  if (GetParam()) earlierOutput();
  deck("Mine", 3, "out/.previous.joined.ppt");
  const std::string mine = readAll(usersPrevious());
  JoinRun run = runJoin({"--out", out(), usersPrevious(), deck("Gamma", 1)}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(slideDecks(output(), {"Mine", "Gamma", "Alpha", "Beta"}),
            (std::vector<std::string>{"Mine", "Mine", "Mine", "Gamma"}));
  EXPECT_EQ(readAll(usersPrevious()), mine);
  EXPECT_EQ(outNames(), (std::set<std::string>{"joined.ppt", ".previous.joined.ppt"}));

  // Not listed, with the output of the run before in place.
  run = runJoin({"--out", out(), deck("Delta", 2)}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(readAll(usersPrevious()), mine);
  EXPECT_EQ(outNames(), (std::set<std::string>{"joined.ppt", ".previous.joined.ppt"}));
}

INSTANTIATE_TEST_SUITE_P(OldOutput, CommandLineJoinBesideTheUsersPreviousFile, testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "There" : "Absent"); });

// A join killed (SIGKILL, no clean-up of its own) while it makes the first
// file: the next join is not refused, and finds the old output it had set
// aside.
TEST_F(CommandLineJoin, AJoinKilledMidwayLeavesTheFolderFreeAndTheOldOutputFound) {
  earlierOutput();
  const std::string old = readAll(output());
  deck("Mine", 1, "out/.previous.joined.ppt");
  const std::string mine = readAll(usersPrevious());
  const auto standIn = fakeOffice(folder, kHangs);
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  const std::string legacy = legacyStandIn(folder / "first.ppt");
  std::thread join([&] {
    runJoin({"--out", out(), legacy, deck("Gamma", 1)}, standIn.searchPath(),
            {"TMPDIR=" + temporary.string()});
  });
  const std::vector<pid_t> offices = notedOffices(standIn, 1);
  const pid_t office = offices.empty() ? 0 : offices.front();
  ASSERT_GT(office, 0) << "LibreOffice was not started";
  // The join is the fake's parent process (read while the fake lives).
  const pid_t parent = testsupport::parentOf(office);
  ASSERT_GT(parent, 1);
  ::kill(parent, SIGKILL);
  join.join();
  // The stand-in of LibreOffice the killed join started ends with the test.
  struct EndOffice {
    const testsupport::StandInOffice& office;
    ~EndOffice() {
      for (pid_t pid : office.processes()) ::kill(pid, SIGKILL);
    }
  } endOffice{standIn};
  ASSERT_FALSE(fs::exists(output())) << "the old output was not set aside";

  // The next join makes nothing: the old output is back as it was.
  JoinRun run = runJoin({"--out", out(), (folder / "missing.pptx").string()}, noOffice());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.errors.find(kFolderBusy), std::string::npos) << run.errors;
  EXPECT_EQ(readAll(output()), old);
  EXPECT_EQ(readAll(usersPrevious()), mine);
  EXPECT_EQ(outNames(), (std::set<std::string>{"joined.ppt", ".previous.joined.ppt"}));

  run = runJoin({"--out", out(), deck("Delta", 2)}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(readAll(usersPrevious()), mine);
  EXPECT_EQ(outNames(), (std::set<std::string>{"joined.ppt", ".previous.joined.ppt"}));
}

// A deckweld-join killed outright while LibreOffice writes the 97-2003 output
// takes LibreOffice with it, including what LibreOffice started itself; the
// private folder it had no chance to remove (a copy of the slides) goes at
// the next run.
TEST_F(CommandLineJoin, KilledDuringThe97ConversionLeavesNoLibreOfficeAndTheNextRunNoFolder) {
  const auto office = fakeOffice(folder, kHangs);
  const fs::path temporary = folder / "tmp";
  fs::create_directories(temporary);
  std::thread join([&] {
    runJoin({"--ppt97", "--out", out(), deck("Alpha", 1), deck("Beta", 2)}, office.searchPath(),
            {"TMPDIR=" + temporary.string()});
  });
  // The fake itself and the process it started.
  const std::vector<pid_t> offices = notedOffices(office, 2);
  const pid_t parent = offices.empty() ? 0 : testsupport::parentOf(offices.front());
  if (parent > 1) kill(parent, SIGKILL);
  join.join();
  ASSERT_EQ(offices.size(), 2u) << "LibreOffice was not started";
  ASSERT_GT(parent, 1);
  EXPECT_TRUE(noneAlive(offices)) << "LibreOffice outlived the killed join";
  EXPECT_FALSE(fs::is_empty(temporary)) << "a killed join removes nothing itself";

  const JoinRun next =
      runJoin({"--out", out(), deck("Gamma", 1)}, office.searchPath(), {"TMPDIR=" + temporary.string()});
  EXPECT_EQ(next.status, 0) << next.errors;
  EXPECT_TRUE(fs::is_empty(temporary))
      << "left in the temporary folder: " << fs::directory_iterator(temporary)->path();
}

}  // namespace
}  // namespace deckweld

// The LibreOffice converter within a join when LibreOffice fails: a file it
// cannot read fails alone, a LibreOffice that hangs or cannot be started is
// not asked again, and an output of any size costs no memory. A script stands
// in for LibreOffice; the real one reads a password-protected deck.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "platform/Failure.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/StandInOffice.h"
#include "tests/support/TempFolder.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine {
namespace {

namespace fs = std::filesystem;
using testsupport::eventually;
using testsupport::processGone;
using testsupport::TempFolder;

// Root of the sample decks, fixed at build time; the one test using it skips when its deck is
// absent.
const std::string kCorpus = DECKWELD_CORPUS_DIR;
// The eight bytes every legacy file written here begins with, and the prefix the converter's
// legacy output is checked against.
const std::string kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// rfind from position 0 can match only at the start, so a short, empty or missing file gives
// false.
bool startsWith(const std::string& path, const std::string& magic) {
  return readAll(path).rfind(magic, 0) == 0;
}

// The stand-in, answering with a deck of one slide.
class FakeOffice : public testsupport::StandInOffice {
 public:
  // answerDeck runs in the initializer list, before the base exists, which is why it is static. It
  // writes answer.pptx, and the script answers every conversion with that deck.
  explicit FakeOffice(const TempFolder& folder)
      : StandInOffice(folder.file("office"), answerDeck(folder.file("answer.pptx"))) {}

 private:
  static std::string answerDeck(const std::string& path) {
    deckbuilder::DeckBuilder deck("Answer");
    deck.addSlide(deckbuilder::SlideSpec().withTitle("Answer"));
    deck.save(path);
    return path;
  }
};

// An input for the fake: what it holds does not matter to it.
std::string legacyInput(const TempFolder& folder, const std::string& name) {
  // The signature, then the name, then 500 zero bytes. The name makes each input's content differ
  // from the others'.
  const std::string path = folder.file(name);
  writeAll(path, kOle2Magic + name + std::string(500, '\0'));
  return path;
}

// A zip archive begins with the local file header signature "PK\x03\x04", so this tests only that
// the output is a zip.
bool isPackage(const std::string& path) { return startsWith(path, "PK\x03\x04"); }

// --- a file LibreOffice cannot read fails alone --------------------------------

struct UnreadableCase {
  const char* name;
  testsupport::OfficeBehaviour behaviour;
  bool sharedInstance;
  const char* saying;
  // Expected only when sharedInstance is true: 1 when one instance serves the whole join, 2 when
  // it died with the bad file.
  int starts;  // LibreOffice starts in the whole join
};

class FileLibreOfficeCannotRead : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(FileLibreOfficeCannotRead, FailsAloneAndTheNextFilesAreConverted) {
  TempFolder folder{"legacy-fault-test"};
  FakeOffice office(folder);
  LibreOfficeConverter converter({.program = office.program(), .sharedInstance = GetParam().sharedInstance});
  converter.beginJoin();
  EXPECT_TRUE(isPackage(converter.toOpenXml(legacyInput(folder, "first.ppt"))));

  // The behaviour changes for the bad file only; it is switched back to answering right after.
  office.setBehaviour(GetParam().behaviour);
  const std::string bad = legacyInput(folder, "protected.ppt");
  try {
    converter.toOpenXml(bad);
    FAIL() << "converted what LibreOffice could not read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified) << failure.description();
    EXPECT_NE(failure.description().find(bad), std::string::npos) << failure.description();
    EXPECT_NE(failure.description().find(GetParam().saying), std::string::npos) << failure.description();
  }

  office.setBehaviour(testsupport::OfficeBehaviour::Answers);
  EXPECT_TRUE(isPackage(converter.toOpenXml(legacyInput(folder, "second.ppt"))));
  EXPECT_TRUE(isPackage(converter.toOpenXml(legacyInput(folder, "third.pps"))));
  const std::string pptx = folder.file("answer.pptx");
  converter.toLegacy(pptx, folder.file("joined.ppt"));
  EXPECT_TRUE(startsWith(folder.file("joined.ppt"), kOle2Magic));
  // Five conversions reached the script: first, protected, second, third and joined. The failing
  // one counts too.
  EXPECT_EQ(office.conversions(), 5);
  // Starts are checked only with a shared instance; per-conversion starts are not compared.
  if (GetParam().sharedInstance) {
    EXPECT_EQ(office.starts(), GetParam().starts);
  }
  converter.endJoin();
}

// Each failure mode runs both with a shared instance and with one per conversion. Only Dies is
// shared-only, and it needs a second start.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileLibreOfficeCannotRead,
    ::testing::Values(UnreadableCase{"WritesNothing", testsupport::OfficeBehaviour::Fails, true,
                                     "could not be loaded", 1},
                      UnreadableCase{"WritesNothingAlone", testsupport::OfficeBehaviour::Fails, false,
                                     "could not be loaded", 0},
                      UnreadableCase{"WritesNoPackage", testsupport::OfficeBehaviour::WritesGarbage, true,
                                     "not an Open XML package", 1},
                      UnreadableCase{"WritesNoPackageAlone", testsupport::OfficeBehaviour::WritesGarbage,
                                     false, "not an Open XML package", 0},
                      // The shared instance died with the file: the next file starts it anew.
                      UnreadableCase{"EndsTheSharedInstance", testsupport::OfficeBehaviour::Dies, true,
                                     "failed converting", 2}),
    [](const auto& param) { return std::string(param.param.name); });

// --- a LibreOffice that hangs or cannot be started is not asked again ----------

struct GiveUpCase {
  const char* name;
  // An empty string means the script from FakeOffice, set to hang. Otherwise the text becomes a
  // separate executable script.
  const char* script;  // empty: the fake, hanging
  bool sharedInstance;
  const char* reason;  // the whole description of the later failures
};

class LibreOfficeGivenUp : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(LibreOfficeGivenUp, IsWaitedForOnceAndLaterConversionsFailAtOnce) {
  TempFolder folder{"legacy-fault-test"};
  FakeOffice office(folder);
  std::string program = office.program();
  if (*GetParam().script) {
    program = folder.file("broken-soffice");
    writeAll(program, GetParam().script);
    // owner_all makes the script executable. Its interpreter line names a program that does not
    // exist, so starting it fails with ENOENT, which is reported as "No such file or directory".
    fs::permissions(program, fs::perms::owner_all);
  }
  office.setBehaviour(testsupport::OfficeBehaviour::Hangs);
  LibreOfficeConverter converter({.program = program,
                                  .timeLimit = std::chrono::milliseconds(1500),
                                  .sharedInstance = GetParam().sharedInstance});
  converter.beginJoin();
  const std::string first = legacyInput(folder, "first.ppt");
  try {
    converter.toOpenXml(first);
    FAIL() << "converted with a LibreOffice that hangs or cannot start";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified) << failure.description();
    EXPECT_NE(failure.description().find(first), std::string::npos) << failure.description();
  }
  // sleeper() is non-zero only when the hanging script ran. With the broken script nothing was
  // started, and nothing is awaited.
  if (const pid_t sleeper = office.sleeper()) {
    EXPECT_TRUE(eventually([&] { return processGone(sleeper); })) << "what LibreOffice started still runs";
  }
  const int starts = office.starts();
  const int conversions = office.conversions();

  // Later files, in both directions, are not handed to LibreOffice at all.
  office.setBehaviour(testsupport::OfficeBehaviour::Answers);
  const std::string second = legacyInput(folder, "second.ppt");
  const std::string target = folder.file("joined.ppt");
  // One later conversion in each direction. Both must fail without LibreOffice being started or
  // asked.
  const std::vector<std::function<void()>> later = {
      [&] { converter.toOpenXml(second); },
      [&] { converter.toLegacy(folder.file("answer.pptx"), target); },
  };
  for (const auto& conversion : later) {
    try {
      conversion();
      ADD_FAILURE() << "LibreOffice was asked again";
    } catch (const Failure& failure) {
      // Later failures carry a different number from the first one and exactly the reason given in
      // the table.
      EXPECT_EQ(failure.number(), ErrorNumber::OperationAborted) << failure.description();
      EXPECT_EQ(failure.description(), GetParam().reason);
    }
  }
  EXPECT_EQ(office.starts(), starts);
  EXPECT_EQ(office.conversions(), conversions);
  EXPECT_FALSE(fs::exists(target));

  // The next join asks LibreOffice again.
  converter.endJoin();
  if (!*GetParam().script) {
    converter.beginJoin();
    EXPECT_TRUE(isPackage(converter.toOpenXml(second)));
    converter.endJoin();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibreOfficeGivenUp,
    ::testing::Values(
        GiveUpCase{"Hangs", "", true,
                   "LibreOffice was not asked again in this join: it did not finish a conversion within 1.5 "
                   "seconds."},
        GiveUpCase{"HangsAlone", "", false,
                   "LibreOffice was not asked again in this join: it did not finish a conversion within 1.5 "
                   "seconds."},
        GiveUpCase{"CannotStart", "#!/nonexistent/interpreter\n", true,
                   "LibreOffice was not asked again in this join: it could not be started: No such file or "
                   "directory."},
        GiveUpCase{"CannotStartAlone", "#!/nonexistent/interpreter\n", false,
                   "LibreOffice was not asked again in this join: it could not be started: No such file or "
                   "directory."}),
    [](const auto& param) { return std::string(param.param.name); });

// --- an output of any size costs no memory --------------------------------------

class HugeOutput : public ::testing::TestWithParam<bool> {};

TEST_P(HugeOutput, IsRefusedForThatFileWithoutBeingRead) {
  TempFolder folder{"legacy-fault-test"};
  FakeOffice office(folder);
  LibreOfficeConverter converter({.program = office.program()});
  converter.beginJoin();
  office.setBehaviour(testsupport::OfficeBehaviour::WritesHuge);
  // Peak resident size of this process so far, in kilobytes (VmHWM), taken before the huge output
  // is produced.
  const long peakBefore = testsupport::memoryKilobytes("VmHWM");
  ASSERT_GT(peakBefore, 0);
  const std::string target = folder.file("joined.ppt");
  try {
    if (GetParam()) {
      converter.toLegacy(folder.file("answer.pptx"), target);
    } else {
      converter.toOpenXml(legacyInput(folder, "big.ppt"));
    }
    FAIL() << "a 6 GB output was taken";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified) << failure.description();
    // The description reports the output as 6144 MB, that is, 6 GB.
    EXPECT_NE(failure.description().find("6144 MB, more than"), std::string::npos) << failure.description();
  }
  // Reading the output would have cost its 6 GB; an eighth of it is room
  // enough for anything else.
  EXPECT_LT(testsupport::memoryKilobytes("VmHWM") - peakBefore, 768L * 1024);
  EXPECT_FALSE(fs::exists(target));

  // That file alone failed.
  office.setBehaviour(testsupport::OfficeBehaviour::Answers);
  EXPECT_TRUE(isPackage(converter.toOpenXml(legacyInput(folder, "small.ppt"))));
  converter.toLegacy(folder.file("answer.pptx"), target);
  EXPECT_TRUE(startsWith(target, kOle2Magic));
  converter.endJoin();
}

INSTANTIATE_TEST_SUITE_P(Directions, HugeOutput, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "ToLegacy" : "ToOpenXml"; });

TEST(OutputLimit, GrowsWithTheInput) {
  // Zero input gives 100 MiB, and 1 GiB of input gives 20 GiB plus 100 MiB. Both points fit 20
  // times the input size plus 100 MiB.
  EXPECT_EQ(LibreOfficeConverter::outputLimit(0), std::uintmax_t{100} << 20);
  EXPECT_EQ(LibreOfficeConverter::outputLimit(std::uintmax_t{1} << 30),
            (std::uintmax_t{20} << 30) + (100 << 20));
}

// --- the real LibreOffice and a password-protected deck -------------------------

TEST(RealLibreOffice, ConvertsTheGoodFilesAroundAProtectedOne) {
  if (findProgramOnPath(kLibreOfficeProgram).empty()) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string protectedDeck = kCorpus + "/bad/Password_Protected-hello.ppt";
  if (!fs::exists(protectedDeck)) GTEST_SKIP() << "corpus not present: " << protectedDeck;
  TempFolder folder{"legacy-fault-test"};
  // Two good 97-2003 decks of different content, written by LibreOffice.
  std::vector<std::string> good;
  {
    // The writer lives only in this block, so the converter below has no memory of these files and
    // must really convert them.
    LibreOfficeConverter writer;
    // Decks of 2 and 3 slides, so the two legacy files differ in content.
    for (int slides : {2, 3}) {
      deckbuilder::DeckBuilder deck("Good " + std::to_string(slides));
      for (int i = 0; i < slides; ++i) {
        deck.addSlide(deckbuilder::SlideSpec().withTitle("Slide " + std::to_string(i + 1)));
      }
      const std::string pptx = folder.file("good" + std::to_string(slides) + ".pptx");
      deck.save(pptx);
      good.push_back(folder.file("good" + std::to_string(slides) + ".ppt"));
      writer.toLegacy(pptx, good.back());
    }
  }
  LibreOfficeConverter converter;
  converter.beginJoin();
  EXPECT_TRUE(isPackage(converter.toOpenXml(good[0])));
  try {
    converter.toOpenXml(protectedDeck);
    FAIL() << "a password-protected deck was converted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified) << failure.description();
    EXPECT_NE(failure.description().find(protectedDeck), std::string::npos) << failure.description();
  }
  // The deck after the protected one must still convert into a package holding
  // ppt/presentation.xml.
  const std::string second = converter.toOpenXml(good[1]);
  EXPECT_TRUE(isPackage(second));
  bool hasPresentation = false;
  for (const auto& part : deckbuilder::readZip(second))
    hasPresentation |= part.name == "ppt/presentation.xml";
  EXPECT_TRUE(hasPresentation);
  converter.endJoin();
}

}  // namespace
}  // namespace deckweld::engine

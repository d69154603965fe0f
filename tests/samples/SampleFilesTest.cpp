// The sample list: scrambling, recording at start-up, loading into the file
// list, the question about the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestPlatform.h"
#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "core/Settings.h"
#include "platform/Failure.h"
#include "platform/qt/QtSettingsStore.h"
#include "samples/SampleFiles.h"
#include "samples/SampleScrambler.h"
#include "scan/FileEnumeration.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

// ---- The scrambler ---------------------------------------------------------

struct ScrambleCase {
  const char* label;
  std::string plain;
  std::string key;
  std::string scrambled;
};

// gtest finds this overload through argument-dependent lookup, so a failing case is shown by its
// label instead of its raw bytes, which for the scrambled strings cannot be read.
void PrintTo(const ScrambleCase& c, std::ostream* os) { *os << c.label; }

class Scrambler : public ::testing::TestWithParam<ScrambleCase> {};

// Each case is checked against fixed bytes in both directions. A change to the shift or to the
// wrap breaks lists already stored in settings, and the round trip alone would not catch that.
TEST_P(Scrambler, ShiftsEachByteByTheKeyAndBack) {
  test::FakeWindow events;
  const ScrambleCase& c = GetParam();
  EXPECT_EQ(ScrambleText(events, c.plain, c.key), c.scrambled);
  EXPECT_EQ(UnscrambleText(events, c.scrambled, c.key), c.plain);
  // Events are pumped once per byte, in each direction.
  EXPECT_EQ(events.pumps, static_cast<int>(2 * c.plain.size()));
}

// The last argument names each instance after its case's label, so results read as
// Cases/Scrambler.ShiftsEachByteByTheKeyAndBack/WrapsAbove255 and so on.
INSTANTIATE_TEST_SUITE_P(Cases, Scrambler,
                         ::testing::Values(
                             // 200 + 120 = 320, less 255: 65; back: 65 - 120 = -55, plus 255: 200.
                             ScrambleCase{"WrapsAbove255", "\xC8", "x", "A"},
                             ScrambleCase{"Exactly255StaysUnwrapped", "\x87", "x", "\xFF"},
                             ScrambleCase{"Empty", "", "marigold", ""},
                             // The key starts again at its first letter after eight bytes:
                             // A (65) + m a r i g o l d m = 174 162 179 170 168 176 173 165 174.
                             ScrambleCase{"KeyRepeats", "AAAAAAAAA", "marigold",
                                          "\xAE\xA2\xB3\xAA\xA8\xB0\xAD\xA5\xAE"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// This runs the stored-list key over realistic path lists and over every byte code. It checks that
// the length is kept, that the output holds no zero byte and that unscrambling gives back the
// input.
class ScramblerRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(ScramblerRoundTrip, GivesBackTheTextOfAnyCodes) {
  test::FakeWindow events;
  const std::string scrambled = ScrambleText(events, GetParam(), kSampleListKey);
  EXPECT_EQ(scrambled.size(), GetParam().size());
  EXPECT_EQ(scrambled.find('\0'), std::string::npos) << "a stored list never holds NUL";
  EXPECT_EQ(UnscrambleText(events, scrambled, kSampleListKey), GetParam());
}

// Every byte value from 1 to 255 appears once, in rising order. Zero is left out, so any NUL the
// check above finds must come from scrambling.
std::string everyCode() {
  std::string text;
  for (int c = 1; c <= 255; ++c) text += static_cast<char>(c);
  return text;
}

// The raw texts hold slashes, spaces and non-ASCII bytes, which gtest does not accept in test
// names, so each instance is named by its index instead. The three names must stay in step with
// the three values below.
std::string roundTripName(std::size_t index) {
  static const char* const kNames[] = {"LatinPaths", "NonLatinPaths", "EveryCode"};
  return kNames[index];
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScramblerRoundTrip,
    ::testing::Values("/opt/deckweld/Samples/Harbour Lights.pptx|/opt/deckweld/Samples/b.pptx",
                      "/home/zoë/Образцы/見本.pptx|/tmp/ελληνικά.ppt", everyCode()),
    [](const auto& textInfo) { return roundTripName(textInfo.index); });

// A non-empty text with an empty key throws Failure with InvalidArgument. The last line shows that
// an empty text with an empty key returns empty text and raises no failure.
TEST(ScramblerKey, AnEmptyKeyIsAnInvalidArgument) {
  test::FakeWindow events;
  try {
    ScrambleText(events, "a", "");
    // This is reached only if the call returns normally, so a missing throw counts as a failure
    // rather than a silent pass.
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), ErrorNumber::InvalidArgument);
  }
  EXPECT_EQ(ScrambleText(events, "", ""), "");
}

// ---- The sample folder, start-up and the Load command ----------------------

// The real file system with the program folder in a temporary folder.
class ProgramInTemp : public PosixFileSystem {
 public:
  // Only the program folder is redirected, to the test's temporary folder. Every other file
  // operation goes to the real POSIX file system.
  std::string programFolder() override { return program; }
  std::string program;
};

// A settings store whose reads fail, as an unreadable store would.
class FailingSettings : public test::MemorySettings {
 public:
  // Every read throws PermissionDenied. Writes are not overridden and still reach the memory store
  // underneath.
  std::string read(const std::string&, const std::string&, const std::string&, const std::string&) override {
    throw Failure(ErrorNumber::PermissionDenied);
  }
};

// Each test gets its own tree under the system temporary folder, with an empty Samples folder
// below a program folder. The Platform is built from fakes around the real file system.
class SampleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests from sharing a
    // folder. The remove_all below clears anything left by a run that stopped before TearDown.
    root = fs::temp_directory_path() / ("deckweld-samples-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "program" / "Samples");
    files.program = (root / "program").string();
  }
  void TearDown() override { fs::remove_all(root); }

  // The full path is built the way the program lays it out: the program folder, then "/Samples/",
  // then the name.
  std::string sample(const std::string& name) { return files.program + "/Samples/" + name; }
  // The temporary ofstream writes "deck" and is closed at the end of the statement, so the file is
  // complete before the next step runs.
  void addSample(const std::string& name) { std::ofstream(sample(name)) << "deck"; }
  // The three paths in the order the folder lists them.
  std::vector<std::string> listedPaths() {
    std::vector<std::string> paths;
    // The order comes from GetFileList itself rather than from a sort, because the file system
    // decides that order and the stored list is expected to follow it.
    for (const auto& name : GetFileList(files, files.program + "/Samples", "*.*"))
      paths.push_back(sample(name));
    return paths;
  }
  // The default "<missing>" lets a test tell a list that was never written from one written as
  // empty text.
  std::string snapshot() { return settings.read("Quenlow", "Deckweld", "Snapshot", "<missing>"); }
  void start() {
    // The trap carries the FormLoad location, so failures during start-up are reported under
    // Form_Load, as StartupFailuresAreReportedAtTheirSteps checks.
    Trap trap(dialogs, location::FormLoad);
    BuildSampleListAtStartup(platform, trap);
  }
  std::vector<std::string> listEntries() {
    std::vector<std::string> out;
    // The list control is indexed from 1 to count() inclusive.
    for (int i = 1; i <= list.count(); ++i) out.push_back(list.text(i));
    return out;
  }

  fs::path root;
  test::FakeDialogs dialogs;
  test::MemorySettings settings;
  ProgramInTemp files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  test::FakeWindow window;
  test::FakeTextBox text1;
  MemoryListControl list;
  // One FakeWindow fills three slots of the Platform, so its pump count covers all three uses.
  Platform platform{dialogs, settings, files, shell, registry, window, window, window, text1, list};
};

// On first start the three listed paths are joined by "|" and scrambled, then written once. Load
// adds them in that order and asks the folder question with Yes/No buttons, no icon and the
// Deckweld caption. No answer is queued, which the last check treats as No.
TEST_F(SampleFiles, FirstStartRecordsThePathsAndLoadingAddsThemInThatOrder) {
  for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) addSample(name);
  start();
  const std::vector<std::string> paths = listedPaths();
  ASSERT_EQ(paths.size(), 3u);
  test::FakeWindow pump;
  EXPECT_EQ(snapshot(), ScrambleText(pump, paths[0] + "|" + paths[1] + "|" + paths[2], "marigold"));
  EXPECT_EQ(settings.writes.size(), 1u) << "the second start-up step finds the list stored";

  addSampleFilesToList(platform);
  EXPECT_EQ(listEntries(), paths);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, kOpenSampleFolderQuestion);
  // Both the constant and its full wording are checked, so editing kOpenSampleFolderQuestion also
  // fails this test.
  EXPECT_EQ(
      dialogs.messages[0].text,
      "Would you like this software to open the folder where these sample files are stored (so that you can "
      "view them before working with them)?");
  EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(dialogs.messages[0].caption, "Deckweld");
  EXPECT_TRUE(shell.opened.empty()) << "No opens nothing";
}

// A second press of Load adds no entry twice, but the folder question is shown on every press.
TEST_F(SampleFiles, SecondPressAddsNothingAndAsksAgain) {
  for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) addSample(name);
  start();
  addSampleFilesToList(platform);
  addSampleFilesToList(platform);
  EXPECT_EQ(listEntries(), listedPaths());
  EXPECT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, kOpenSampleFolderQuestion);
}

// A Yes answer opens the Samples folder with a trailing "/". Once the folder opens, no further
// message follows.
TEST_F(SampleFiles, YesOpensTheSampleFolderWithItsTrailingSeparator) {
  addSample("a.pptx");
  start();
  dialogs.messageAnswers.push_back(MessageResult::Yes);
  addSampleFilesToList(platform);
  EXPECT_EQ(shell.opened, std::vector<std::string>{files.program + "/Samples/"});
  EXPECT_EQ(dialogs.messages.size(), 1u) << "a folder that opened needs no word";
}

// When the shell cannot open the folder, a second message follows: kSampleFolderNotOpened with the
// path appended directly, an OK button and the Deckweld caption.
TEST_F(SampleFiles, AFolderThatCannotBeOpenedIsReportedWithItsPath) {
  addSample("a.pptx");
  start();
  shell.opens = false;
  dialogs.messageAnswers.push_back(MessageResult::Yes);
  addSampleFilesToList(platform);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, std::string(kSampleFolderNotOpened) + files.program + "/Samples/");
  EXPECT_EQ(dialogs.messages[1].buttons, MessageButtons::Ok);
  EXPECT_EQ(dialogs.messages[1].caption, "Deckweld");
  EXPECT_EQ(listEntries(), listedPaths()) << "the samples stay added";
}

// The stored path whose file was deleted is skipped, and the path already in the list is not added
// again. The list therefore keeps paths[2] first and gains only paths[0].
TEST_F(SampleFiles, DeletedSampleIsSkippedAndEntriesAlreadyListedStayOnce) {
  for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) addSample(name);
  start();
  std::vector<std::string> paths = listedPaths();
  fs::remove(paths[1]);
  list.addItem(paths[2]);
  addSampleFilesToList(platform);
  EXPECT_EQ(listEntries(), (std::vector<std::string>{paths[2], paths[0]}));
  EXPECT_EQ(dialogs.messages.size(), 1u) << "skipping is silent";
}

// A list already stored is kept across starts. The sample added later is not recorded, and the
// store still shows a single write.
TEST_F(SampleFiles, SecondStartDoesNotRebuildTheList) {
  addSample("a.pptx");
  start();
  const std::string first = snapshot();
  addSample("later.pptx");
  start();
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(settings.writes.size(), 1u);
}

// An empty stored list counts as not yet built. The next start therefore scans again and records
// the sample added in the meantime.
TEST_F(SampleFiles, AnEmptyFolderIsScannedAgainAtEachStart) {
  start();
  EXPECT_EQ(snapshot(), "");
  EXPECT_EQ(settings.writes.size(), 2u) << "steps 108 and 124 both find the list empty";
  addSample("a.pptx");
  start();
  test::FakeWindow pump;
  EXPECT_EQ(snapshot(), ScrambleText(pump, sample("a.pptx"), "marigold"));
}

// Without a Samples folder, start-up still stores empty text. Load adds nothing but still asks,
// and Yes opens the folder path even though the folder is absent.
TEST_F(SampleFiles, MissingFolderStoresEmptyTextAndLoadingStillAsks) {
  fs::remove_all(root / "program" / "Samples");
  start();
  EXPECT_EQ(snapshot(), "");
  dialogs.messageAnswers.push_back(MessageResult::Yes);
  addSampleFilesToList(platform);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(shell.opened, std::vector<std::string>{files.program + "/Samples/"});
}

// Without a start, nothing was ever stored. Load adds nothing and shows only the folder question.
TEST_F(SampleFiles, NeverRecordedListAddsNothingAndAsks) {
  addSample("a.pptx");
  addSampleFilesToList(platform);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{kOpenSampleFolderQuestion});
}

// When every settings read fails, Load reports once under the Application Error caption. The
// report names the click handler and step 100.
TEST_F(SampleFiles, FailureIsReportedAtStep100) {
  FailingSettings failing;
  Platform broken{dialogs, failing, files, shell, registry, window, window, window, text1, list};
  addSampleFilesToList(broken);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].caption, "Application Error");
  // The separators are checked exactly, "\r\n" before and "\r\r" after, so a change to the
  // report's layout fails this test.
  EXPECT_NE(
      dialogs.messages[0].text.find("\r\nin Tarnvale2021/08/31.Form1.PushButton7_Click at line 100\r\r"),
      std::string::npos)
      << dialogs.messages[0].text;
}

// Start-up with failing reads reports twice, once at step 108 and once at step 124. The first
// failure does not stop the second step.
TEST_F(SampleFiles, StartupFailuresAreReportedAtTheirSteps) {
  FailingSettings failing;
  Platform broken{dialogs, failing, files, shell, registry, window, window, window, text1, list};
  // The trap is built directly here rather than through start(), because start() runs on the
  // fixture's platform and not on the broken one.
  Trap trap(dialogs, location::FormLoad);
  BuildSampleListAtStartup(broken, trap);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_NE(dialogs.messages[0].text.find("Form_Load at line 108"), std::string::npos);
  EXPECT_NE(dialogs.messages[1].text.find("Form_Load at line 124"), std::string::npos);
}

// The scrambled list holds bytes that are not UTF-8; the real store keeps them.
TEST_F(SampleFiles, RealSettingsStoreKeepsTheScrambledListOfNonLatinPaths) {
  // HOME and XDG_CONFIG_HOME are pointed into the test's own folder, so the real store writes
  // Quenlow.conf there and not in the user's configuration.
  const fs::path home = root / "home";
  fs::create_directories(home / ".config");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  // With the real store, the non-UTF-8 bytes of the scrambled list must survive a write and a
  // read. Load then gives back exactly the listed non-Latin paths.
  QtSettingsStore store;
  Platform real{dialogs, store, files, shell, registry, window, window, window, text1, list};
  for (const char* name : {"Образец.pptx", "見本.pptx", "plain.pptx"}) addSample(name);
  Trap trap(dialogs, location::FormLoad);
  BuildSampleListAtStartup(real, trap);
  EXPECT_TRUE(fs::exists(home / ".config" / "Quenlow.conf"));
  addSampleFilesToList(real);
  EXPECT_EQ(listEntries(), listedPaths());
  // The single message is the folder question, so reading the stored list raised no error report.
  EXPECT_EQ(dialogs.messages.size(), 1u) << "no error report";
}

}  // namespace
}  // namespace deckweld

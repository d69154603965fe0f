/*
 * Tests JoinDriver::startJoining end to end over a TestPlatform rig and a fresh temporary output
 * folder. They cover the refusals before any work (empty list, no folder, a folder another join
 * holds, a running presentation server declined), the progress and pointer shown per entry, and
 * Create for the first entry that writes with Append afterwards. They also cover setting an old
 * output aside and recovering it after a killed join, counting files wholly joined, the end report
 * and end message with their offers, and stop requests. RecordingSteps stands in for the join
 * operations, while the last suites run the real PowerPointJoinSteps against a scripted automation
 * server.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "FakeAutomation.h"
#include "TestPlatform.h"
#include "core/ErrorReport.h"
#include "core/JoinMessages.h"
#include "core/Locations.h"
#include "join/JoinDetails.h"
#include "join/JoinDriver.h"
#include "join/OutputFolderLock.h"
#include "join/OutputSetAside.h"
#include "join/PowerPointGuard.h"
#include "join/PowerPointJoin.h"
#include "platform/Failure.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

// One case: after entry i of c entries, the bar should show percent.
struct PercentCase {
  int i;
  int c;
  int percent;
};

class ProgressPercent : public ::testing::TestWithParam<PercentCase> {};

// Worked through: 2 of 3 is 0.666..., times 100 is 66.67, rounded down to 66. 29 of 100 lands just
// under 0.29, so times 100 gives just under 29, and the result is 28.
TEST_P(ProgressPercent, DividesFirstThenMultipliesThenRoundsDown) {
  EXPECT_EQ(progressPercent(GetParam().i, GetParam().c), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Entries, ProgressPercent,
                         ::testing::Values(PercentCase{1, 3, 33}, PercentCase{2, 3, 66},
                                           PercentCase{3, 3, 100}, PercentCase{1, 1, 100},
                                           PercentCase{1, 7, 14},
                                           // 29 / 100 is a hair below 0.29 in double precision.
                                           PercentCase{29, 100, 28}, PercentCase{2, 3 + 1, 50}));

// With no entries the division fails as Failure number 11, not as a floating-point infinity or a
// crash.
TEST(ProgressPercentOfNoEntries, FailsWithDivisionByZero) {
  try {
    progressPercent(1, 0);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 11);
  }
}

// The join's two operations, recording what the window showed when each ran.
// Each says what it did to the output as `results` says for its file (by
// default: one slide, joined and saved), writing the output when it saved.
class RecordingSteps : public JoinSteps {
 public:
  explicit RecordingSteps(test::TestPlatform& rig) : rig_(rig) {}
  // A snapshot per call: source and target as named paths, the window's pointer, progress value
  // and text at that moment, and whether the target existed before the call.
  struct Call {
    std::string kind, source, target;
    int pointer, progress;
    std::string progressText;
    bool targetExisted;
  };
  // The call is recorded first, so it is counted even when it throws. onCreate runs next and can
  // read steps.calls.back().
  EntryResult CreateTarget(const std::string& source, const std::string& target) override {
    record("Create", source, target);
    if (onCreate) onCreate();
    // Used to make every Create fail, so the driver reports it and tries the next entry as the
    // target.
    if (createFails) throw Failure(ErrorNumber::AutomationUnspecified);
    EntryResult result = resultFor(source);
    // With createWrites off, the result says nothing was saved and no output file appears, which
    // is how the tests produce a join that writes nothing.
    if (!createWrites) result.saved = false;
    if (result.saved) write(target);
    return result;
  }
  // Append has no failure switch: its result comes only from `results`, and it writes the output
  // whenever that result says it was saved.
  EntryResult AppendTarget(const std::string& source, const std::string& target) override {
    record("Append", source, target);
    if (onAppend) onAppend();
    const EntryResult result = resultFor(source);
    if (result.saved) write(target);
    return result;
  }
  // Writing the saves held back at the end fails with this, when set.
  void CompleteTarget(const std::string& /*target*/) override {
    // Counts the calls made so far, so a run of four files where the end write happens once
    // records {4}.
    completedAfter.push_back(calls.size());
    if (!completeFails.empty()) throw Failure(ErrorNumber::AutomationUnspecified, completeFails);
  }
  // Labels like "Create a.pptx", by file name only, so expectations do not depend on the folder.
  std::vector<std::string> kinds() const {
    std::vector<std::string> result;
    for (const auto& call : calls)
      result.push_back(call.kind + " " + fs::path(call.source).filename().string());
    return result;
  }
  std::vector<Call> calls;
  bool createWrites = true;
  bool createFails = false;
  std::string completeFails;
  std::vector<std::size_t> completedAfter;     // the calls made before each CompleteTarget
  std::map<std::string, EntryResult> results;  // by file name
  std::set<std::string> reportFor;             // file names whose step shows a report
  std::function<void()> onCreate, onAppend;

 private:
  // Results are looked up by file name, so the same file listed under two paths gets the same
  // result.
  EntryResult resultFor(const std::string& source) {
    const std::string name = fs::path(source).filename().string();
    // A step reports its own failures and returns.
    if (reportFor.count(name)) ReportError(rig_.dialogs, "in Step ", 118, "Failure while joining " + name);
    const auto found = results.find(name);
    // The default is one slide read, one slide saved, saved, with no reason given.
    return found == results.end() ? EntryResult{1, 1, true, false, {}} : found->second;
  }
  // Written as a save writes: a new file renamed over the output.
  static void write(const std::string& target) {
    // The output is written under a new name, then renamed over the target, so a hook sees either
    // the old content or "deck", never a half-written file.
    std::ofstream(target + ".new") << "deck";
    fs::rename(target + ".new", target);
  }
  // The join reads and writes the output's folder through the descriptor it
  // holds (/proc/self/fd/N): recorded as the path that folder has.
  static std::string asNamed(const std::string& path) {
    // Paths outside /proc/self/fd/ are recorded as given; inside it, the folder link is resolved
    // so the target compares equal to output().
    if (path.rfind("/proc/self/fd/", 0) != 0) return path;
    return (fs::read_symlink(fs::path(path).parent_path()) / fs::path(path).filename()).string();
  }
  void record(const std::string& kind, const std::string& source, const std::string& target) {
    // fs::exists(target) is read here, before the operation writes anything: false means the old
    // output had already been moved aside.
    calls.push_back({kind, asNamed(source), asNamed(target), rig_.window.pointer(), rig_.window.value(),
                     rig_.window.text(), fs::exists(target)});
  }
  test::TestPlatform& rig_;
};

class StartJoining : public ::testing::Test {
 protected:
  // The folder name carries the process id and the test name, so concurrent runs and separate
  // tests never share a folder.
  void SetUp() override {
    folder = fs::temp_directory_path() / ("deckweld-join-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The output text is the folder with a trailing "/"; other tests set other spellings.
    rig.text1.setText(folder.string() + "/");
  }
  void TearDown() override {
    // Owner permissions are restored first because one test makes the folder read-only, which
    // would make remove_all fail.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
  void addEntries(const std::vector<std::string>& names) {
    for (const auto& name : names) rig.list.addItem("/decks/" + name);
  }
  std::string output() const { return (folder / "joined.ppt").string(); }
  // The lock file the driver takes in the output folder, named by kLockFileName.
  std::string lockFile() const { return (folder / kLockFileName).string(); }
  static std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Read in binary mode so bytes such as NUL and 0xff come back unchanged.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name in the folder and what it holds ("" for a folder).
  std::map<std::string, std::string> folderContents() const {
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::directory_iterator(folder))
      result[entry.path().filename().string()] =
          entry.is_regular_file() ? readAll(entry.path().string()) : "";
    return result;
  }
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& [name, content] : folderContents()) result.insert(name);
    return result;
  }
  // The set-aside copies of old outputs in the folder.
  std::vector<std::string> copies() const {
    // Any name starting with kSetAsidePrefix is counted, including one the test itself planted.
    std::vector<std::string> result;
    for (const auto& name : names()) {
      if (name.rfind(kSetAsidePrefix, 0) == 0) result.push_back((folder / name).string());
    }
    return result;
  }

  fs::path folder;
  test::TestPlatform rig;
  // Declared after rig and before driver: steps needs rig, and driver takes both rig.platform and
  // &steps, so this member order is needed.
  RecordingSteps steps{rig};
  JoinDriver driver{rig.platform, &steps};
};

// With no entries, the only effect is a plain "No files added." dialog with caption Deckweld: no
// pointer change and no join calls.
TEST_F(StartJoining, AnEmptyListIsRefusedWithoutTheHourglass) {
  driver.startJoining();
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_EQ(rig.dialogs.messages[0].text, "No files added.");
  EXPECT_EQ(rig.dialogs.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(rig.dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(rig.dialogs.messages[0].caption, "Deckweld");
  EXPECT_TRUE(rig.window.pointerHistory.empty());
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_FALSE(driver.joinRunning());
}

class StartJoiningWithoutFolder : public StartJoining, public ::testing::WithParamInterface<std::string> {};

// A path to a file, a missing folder and empty text all give the same refusal, before the pointer
// changes.
TEST_P(StartJoiningWithoutFolder, IsRefused) {
  std::ofstream(folder / "a-file") << "x";
  rig.text1.setText(GetParam() == "file"      ? (folder / "a-file").string()
                    : GetParam() == "missing" ? (folder / "gone" / "").string()
                                              : std::string());
  addEntries({"a.pptx"});
  driver.startJoining();
  EXPECT_EQ(rig.dialogs.messageTexts(),
            std::vector<std::string>{"Folder does not exist. Please select another folder."});
  EXPECT_TRUE(rig.window.pointerHistory.empty());
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_FALSE(driver.joinRunning());
}

INSTANTIATE_TEST_SUITE_P(OutputTexts, StartJoiningWithoutFolder,
                         ::testing::Values("file", "missing", "empty"));

// Each call sees pointer 11 and the progress for its entry: 1, 2, 3 of 3 give 33, 66, 100.
// Afterwards the bar goes back to 0 with the text "Progress Bar" and the pointer to 0.
TEST_F(StartJoining, ThreeEntriesShowProgressAndGoToCreateThenAppend) {
  addEntries({"a.pptx", "b.ppt", "c.odp"});
  driver.startJoining();
  EXPECT_EQ(steps.kinds(), (std::vector<std::string>{"Create a.pptx", "Append b.ppt", "Append c.odp"}));
  const std::vector<int> shownPercent{33, 66, 100};
  const std::vector<std::string> shownText{"Processing: a.pptx", "Processing: b.ppt", "Processing: c.odp"};
  for (std::size_t k = 0; k < steps.calls.size(); ++k) {
    // "Processing: " is 12 characters long, so substr(12) leaves the file name, which must match
    // the source listed under /decks/.
    EXPECT_EQ(steps.calls[k].source, "/decks/" + shownText[k].substr(12));
    EXPECT_EQ(steps.calls[k].target, output());
    EXPECT_EQ(steps.calls[k].pointer, 11);
    EXPECT_EQ(steps.calls[k].progress, shownPercent[k]);
    EXPECT_EQ(steps.calls[k].progressText, shownText[k]);
  }
  EXPECT_EQ(rig.window.progressHistory, (std::vector<int>{33, 66, 100, 0}));
  EXPECT_EQ(rig.window.progressTextHistory.back(), "Progress Bar");
  EXPECT_EQ(rig.window.pointer(), 0);
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{"Done."});
  EXPECT_FALSE(driver.joinRunning());
}

TEST_F(StartJoining, TheOutputPathHasOneSeparatorBeforeTheName) {
  addEntries({"a.pptx"});
  // A trailing separator, a leading doubled one and none at all must all give the same target,
  // folder/joined.ppt.
  for (const std::string& text : {folder.string() + "/", "//" + folder.string() + "/", folder.string()}) {
    steps.calls.clear();
    rig.text1.setText(text);
    driver.startJoining();
    ASSERT_EQ(steps.calls.size(), 1u);
    EXPECT_EQ(steps.calls[0].target, output()) << text;
  }
}

// A read-only old output is still moved aside, so the only call finds no target. Nothing is
// written, so the old file is put back with its content and name and the join ends as Failed.
TEST_F(StartJoining, AnOldReadOnlyOutputIsSetAsideDuringTheJoinAndPutBackWhenNoneIsWritten) {
  std::ofstream(output()) << "old";
  fs::permissions(output(), fs::perms::owner_read | fs::perms::group_read);
  addEntries({"a.pptx"});
  steps.createWrites = false;
  const auto outcome = driver.startJoining();
  ASSERT_EQ(steps.calls.size(), 1u);
  // False here shows the old output had been moved aside before Create ran.
  EXPECT_FALSE(steps.calls[0].targetExisted);
  EXPECT_EQ(outcome, JoinOutcome::Failed);
  EXPECT_EQ(readAll(output()), "old");
  EXPECT_EQ(names(), std::set<std::string>{"joined.ppt"});
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{joinFailedMessage()});
}

TEST_F(StartJoining, AnOldOutputIsRemovedOnlyOnceTheJoinHasWrittenANewOne) {
  std::ofstream(output()) << "old";
  addEntries({"a.pptx", "b.pptx"});
  bool keptDuringTheJoin = false;
  // Checked during the second entry: the old output exists as exactly one set-aside copy, still
  // holding "old".
  steps.onAppend = [&] { keptDuringTheJoin = copies().size() == 1 && readAll(copies()[0]) == "old"; };
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
  EXPECT_TRUE(keptDuringTheJoin);
  EXPECT_EQ(readAll(output()), "deck");
  // After success the copy is gone and only the new output is left.
  EXPECT_EQ(names(), std::set<std::string>{"joined.ppt"});
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{"Done."});
}

TEST_F(StartJoining, AnOutputThatCannotBeSetAsideIsLeftAndTheJoinIsNotDone) {
  std::ofstream(output()) << "old";
  // The folder is read and execute only, so the old output cannot be renamed aside.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  addEntries({"a.pptx"});
  steps.createWrites = false;
  // A locked folder does not stop root: the join runs as an ordinary user.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  const JoinOutcome outcome = driver.startJoining();
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_EQ(outcome, JoinOutcome::Failed);
  ASSERT_EQ(steps.calls.size(), 1u) << ::testing::PrintToString(rig.dialogs.messageTexts());
  // The old output could not be moved, so Create saw it in place; the join still writes nothing
  // and ends as Failed.
  EXPECT_TRUE(steps.calls[0].targetExisted);
  // The old file is still there, but this join did not write it.
  EXPECT_EQ(readAll(output()), "old");
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{joinFailedMessage()});
}

TEST_F(StartJoining, AFolderNamedLikeTheOutputIsNotDone) {
  // A folder with content at the output's name must be left intact, and the join counts as having
  // written no output.
  fs::create_directories(folder / "joined.ppt" / "inside");
  addEntries({"a.pptx"});
  steps.createWrites = false;
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Failed);
  EXPECT_TRUE(fs::is_directory(folder / "joined.ppt" / "inside"));
  EXPECT_EQ(names(), std::set<std::string>{"joined.ppt"});
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{joinFailedMessage()});
  EXPECT_FALSE(driver.lastJoin().outputWritten);
}

// The forms an entry may take that all name the output file.
class StartJoiningWithTheOutputListed : public StartJoining,
                                        public ::testing::WithParamInterface<std::string> {
 protected:
  // Five spellings of the same file: the output path, a path through "." and "..", a path through
  // a symlinked folder, a symlink to the file, and, for any other parameter, a hard link.
  std::string entryNamingTheOutput() {
    const std::string form = GetParam();
    if (form == "path") return output();
    if (form == "dotted") return (folder / "." / ".." / folder.filename() / "joined.ppt").string();
    if (form == "folder link") {
      // The folder link sits beside the test folder, not inside it, so it is recorded in links for
      // removal.
      fs::create_directory_symlink(folder, folder.string() + "-link");
      links.push_back(folder.string() + "-link");
      return folder.string() + "-link/joined.ppt";
    }
    if (form == "file link") {
      fs::create_symlink(output(), folder / "link.pptx");
      return (folder / "link.pptx").string();
    }
    fs::create_hard_link(output(), folder / "hard.pptx");
    return (folder / "hard.pptx").string();
  }
  void TearDown() override {
    for (const auto& link : links) fs::remove(link);
    StartJoining::TearDown();
  }
  std::vector<std::string> links;
};

// Whether the entry naming the output is first or second, it is read from the set-aside copy,
// which holds "old". The other entry is read by its own path, and the join replaces the output and
// leaves no copy.
TEST_P(StartJoiningWithTheOutputListed, FirstOrSecondItIsReadAsItWasBeforeTheJoin) {
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first" : "second");
    // Rewritten each round because the round before replaced it with "deck".
    std::ofstream(output()) << "old";
    rig.list.clear();
    steps.calls.clear();
    const std::string named = entryNamingTheOutput();
    if (first) {
      rig.list.addItem(named);
      rig.list.addItem("/decks/b.pptx");
    } else {
      rig.list.addItem("/decks/a.pptx");
      rig.list.addItem(named);
    }
    std::vector<std::string> contents;
    // Each hook reads its call's source at once, so contents holds what each entry read, in call
    // order.
    steps.onCreate = [&] { contents.push_back(readAll(steps.calls.back().source)); };
    steps.onAppend = [&] { contents.push_back(readAll(steps.calls.back().source)); };
    EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
    ASSERT_EQ(steps.calls.size(), 2u);
    const auto& call = steps.calls[first ? 0 : 1];
    EXPECT_EQ(fs::path(call.source).parent_path(), folder);
    // The source given for the listed output is a copy in the same folder whose name starts with
    // the set-aside prefix.
    EXPECT_EQ(fs::path(call.source).filename().string().rfind(kSetAsidePrefix, 0), 0u) << call.source;
    EXPECT_EQ(contents[first ? 0 : 1], "old");
    // The progress still names the entry as listed.
    EXPECT_EQ(call.progressText, "Processing: " + fs::path(named).filename().string());
    EXPECT_EQ(steps.calls[first ? 1 : 0].source, first ? "/decks/b.pptx" : "/decks/a.pptx");
    EXPECT_EQ(readAll(output()), "deck");
    EXPECT_TRUE(copies().empty());
    // The links are removed between rounds because creating a link over an existing name fails.
    for (const auto& name : {"link.pptx", "hard.pptx"}) fs::remove(folder / name);
    for (const auto& link : links) fs::remove(link);
    links.clear();
  }
}

// Spaces become underscores because test parameter names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Forms, StartJoiningWithTheOutputListed,
                         ::testing::Values("path", "dotted", "folder link", "file link", "hard link"),
                         [](const auto& param) {
                           std::string name = param.param;
                           for (auto& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

// The count follows what each step says went into the saved output, whatever
// reports were or were not shown on the way.
struct CountCase {
  // One case: results by file name, which files show a report during their step, the expected
  // count of files wholly joined, and the files the end report names.
  const char* name;
  std::map<std::string, EntryResult> results;
  std::set<std::string> reportFor;
  int joined;
  std::vector<std::string> listed;  // the entries the end report names, in order
};

class StartJoiningCounts : public StartJoining, public ::testing::WithParamInterface<CountCase> {};

// Four entries. The count follows each step's result, not the reports shown. Error reports are the
// per-step ones plus one end report when any file is left out. The end report appears at step 147,
// just before the end message, and names only the files left out, in list order.
TEST_P(StartJoiningCounts, OnlyFilesWhollyInTheOutputAndNamesTheOthers) {
  const CountCase& c = GetParam();
  addEntries({"a.pptx", "b.ppt", "c.odp", "d.pptx"});
  steps.results = c.results;
  steps.reportFor = c.reportFor;
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
  EXPECT_EQ(driver.lastJoin().files, 4);
  EXPECT_EQ(driver.lastJoin().joinedWhole, c.joined);
  // Example: PassedOver has one step report (b.ppt) and lists files, so 1 + 1 = 2.
  EXPECT_EQ(driver.lastJoin().errorReports, c.reportFor.size() + (c.listed.empty() ? 0 : 1));
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), c.joined == 4 ? std::string(kDoneMessage) : joinedInPartMessage(c.joined, 4));
  std::vector<std::string> endReports;
  for (const auto& text : texts) {
    if (text.rfind(kNotJoinedHeading, 0) == 0) endReports.push_back(text);
  }
  if (c.listed.empty()) {
    EXPECT_TRUE(endReports.empty()) << endReports.front();
    return;
  }
  ASSERT_EQ(endReports.size(), 1u);
  const std::string& report = endReports[0];
  EXPECT_NE(report.find("\r\nin Tarnvale2021/08/31.Form1.PushButton2_Click at line 147\r\r"),
            std::string::npos)
      << report;
  // Shown just before the end message.
  EXPECT_EQ(texts[texts.size() - 2], report);
  // `at` only moves forward, so each name must appear after the one before it.
  std::size_t at = 0;
  for (const auto& name : c.listed) {
    const auto found = report.find("/decks/" + name, at);
    ASSERT_NE(found, std::string::npos) << name << " not named in order in\n" << report;
    at = found;
  }
  // The substring check also catches a joined file named anywhere in the report, even without the
  // /decks/ prefix.
  for (const char* name : {"a.pptx", "b.ppt", "c.odp", "d.pptx"}) {
    if (std::find(c.listed.begin(), c.listed.end(), name) == c.listed.end()) {
      EXPECT_EQ(report.find(name), std::string::npos) << name << " is joined but named in\n" << report;
    }
  }
}

// In the PassedOver case, b.ppt makes no output and reports, while c.odp and d.pptx carry the
// converter's reason. Only a.pptx is whole, so the count is 1. In EmptyFileIsWhole, 0 of 0 slides
// counts as whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartJoiningCounts,
    ::testing::Values(
        CountCase{"AllWhole", {}, {}, 4, {}},
        // A report on the way does not make a file that is whole in the output missing.
        CountCase{"ReportedButWhole", {}, {"b.ppt"}, 4, {}},
        // Nothing reported, yet a slide short.
        CountCase{"SilentlyShort", {{"c.odp", EntryResult{3, 2, true, false, {}}}}, {}, 3, {"c.odp"}},
        CountCase{"SaveRefusedWithoutAReport",
                  {{"b.ppt", EntryResult{2, 0, false, false, "Permission denied"}}},
                  {},
                  3,
                  {"b.ppt"}},
        CountCase{"PassedOver",
                  {{"b.ppt", EntryResult{-1, 0, false, false, {}}},
                   {"c.odp", EntryResult{-1, 0, false, true, "The converter gave up."}},
                   {"d.pptx", EntryResult{-1, 0, false, true, "The converter gave up."}}},
                  {"b.ppt"},
                  1,
                  {"b.ppt", "c.odp", "d.pptx"}},
        CountCase{"EmptyFileIsWhole", {{"d.pptx", EntryResult{0, 0, true, false, {}}}}, {}, 4, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Saves held back reach the output with the next save written or at the
// end; when the end cannot write them, exactly the files whose saves were
// held back since the last written one are missing, named with the reason.
struct HeldBackCase {
  // One case: which files' saves are held back, which saves are refused, whether the end write
  // succeeds, and which files the end report names.
  const char* name;
  std::set<std::string> heldBack;
  std::set<std::string> failed;  // saves refused outright
  bool completed;
  std::vector<std::string> listed;  // named by the end report, in order
};

class StartJoiningWithSavesHeldBack : public StartJoining,
                                      public ::testing::WithParamInterface<HeldBackCase> {};

// Each of four files has two slides saved whole, unless held back or refused. When completed is
// false, CompleteTarget throws with a disk-full reason.
TEST_P(StartJoiningWithSavesHeldBack, CountsOnlyTheSavesThatReachedTheOutput) {
  const HeldBackCase& c = GetParam();
  const std::vector<std::string> files = {"a.pptx", "b.pptx", "c.pptx", "d.pptx"};
  addEntries(files);
  for (const auto& name : files) {
    EntryResult result{2, 2, true, false, {}};
    result.heldBack = c.heldBack.count(name) != 0;
    // A refused save replaces the whole result: 0 of 2 slides saved, with the disk-full reason.
    if (c.failed.count(name) != 0) result = EntryResult{2, 0, false, false, "No space left on device"};
    steps.results[name] = result;
  }
  if (!c.completed) steps.completeFails = "joined.ppt cannot be written: No space left on device";

  EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
  // CompleteTarget runs exactly once, after all four calls, whichever saves were held back.
  EXPECT_EQ(steps.completedAfter, std::vector<std::size_t>{files.size()})
      << "the saves held back are written once, after the last file";
  // Example, LostAtTheEnd: b's save is written, so a and b reach the output; c and d stay held
  // back, the end write fails, and 4 - 2 = 2 are joined.
  EXPECT_EQ(driver.lastJoin().joinedWhole, 4 - static_cast<int>(c.listed.size()));
  std::string report;
  for (const auto& text : rig.dialogs.messageTexts()) {
    if (text.rfind(kNotJoinedHeading, 0) == 0) report = text;
  }
  if (c.listed.empty()) {
    EXPECT_TRUE(report.empty()) << report;
    return;
  }
  std::size_t at = 0;
  for (const auto& name : c.listed) {
    const auto found = report.find("/decks/" + name, at);
    ASSERT_NE(found, std::string::npos) << name << " not named in order in\n" << report;
    at = found;
  }
  for (const auto& name : files) {
    if (std::find(c.listed.begin(), c.listed.end(), name) == c.listed.end()) {
      EXPECT_EQ(report.find(name), std::string::npos) << name << " reached the output but is named in\n"
                                                      << report;
    }
  }
  // A failed end write's reason must reach the end report.
  if (!c.completed) {
    EXPECT_NE(report.find("No space left on device"), std::string::npos) << report;
  }
}

// In AFailedSaveBetween, c's save is refused, so nothing written after b carries b's held-back
// save along. b, c and d are all named and only a counts. With nothing held back, a failing end
// write loses no file.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartJoiningWithSavesHeldBack,
    ::testing::Values(
        HeldBackCase{"HeldBackThenWritten", {"b.pptx", "c.pptx", "d.pptx"}, {}, true, {}},
        HeldBackCase{"LostAtTheEnd", {"c.pptx", "d.pptx"}, {}, false, {"c.pptx", "d.pptx"}},
        // A save written takes every save held back before it along.
        HeldBackCase{"AWrittenSaveKeepsThoseBefore", {"b.pptx", "d.pptx"}, {}, false, {"d.pptx"}},
        HeldBackCase{
            "AFailedSaveBetween", {"b.pptx", "d.pptx"}, {"c.pptx"}, false, {"b.pptx", "c.pptx", "d.pptx"}},
        HeldBackCase{"NothingHeldBack", {}, {}, false, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Five entries give three dialogs: b.ppt's own step report, the end report, then the end message.
// The end report lists each file with its own reason first, then the converter's reason once, with
// its files indented two spaces. Only a.pptx is whole, so 1 of 5.
TEST_F(StartJoining, TheEndReportGivesEachReasonAndTheConvertersReasonOnce) {
  addEntries({"a.pptx", "b.ppt", "c.ppt", "d.odp", "e.pptx"});
  steps.results["b.ppt"] = EntryResult{-1, 0, false, false, {}};
  steps.results["c.ppt"] = EntryResult{-1, 0, false, true, "LibreOffice gave up earlier in this join."};
  steps.results["d.odp"] = EntryResult{-1, 0, false, true, "LibreOffice gave up earlier in this join."};
  steps.results["e.pptx"] = EntryResult{4, 3, true, false, {}};
  steps.reportFor = {"b.ppt"};
  driver.startJoining();
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_EQ(texts.size(), 3u);
  // e.pptx has no reason of its own, so its line states the slide shortfall, 3 of 4.
  EXPECT_EQ(texts[1], errorReportText(std::string(kNotJoinedHeading) +
                                          "\n /decks/b.ppt: Failure while joining b.ppt"
                                          "\n /decks/e.pptx: only 3 of its 4 slides were joined"
                                          "\n Passed over: LibreOffice gave up earlier in this join."
                                          "\n  /decks/c.ppt"
                                          "\n  /decks/d.odp",
                                      location::StartJoining, 147));
  EXPECT_EQ(texts[2], joinedInPartMessage(1, 5));
}

// a.pptx writes nothing, so b.pptx is tried with Create. Its save is refused, so c.pptx is also a
// Create, and d.pptx is appended. Only c and d are whole, so 2 of 4.
TEST_F(StartJoining, AFirstEntryThatMakesNoOutputLeavesTheTargetToTheNext) {
  addEntries({"a.pptx", "b.pptx", "c.pptx", "d.pptx"});
  steps.results["a.pptx"] = EntryResult{-1, 0, false, false, {}};
  // A reason of several lines is given on one, the file's own.
  steps.results["b.pptx"] = EntryResult{2, 0, false, false, "The disk is full.\r\nNo room\nleft.\n"};
  steps.reportFor = {"a.pptx"};
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
  EXPECT_EQ(steps.kinds(),
            (std::vector<std::string>{"Create a.pptx", "Create b.pptx", "Create c.pptx", "Append d.pptx"}));
  EXPECT_EQ(driver.lastJoin().joinedWhole, 2);
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_EQ(texts.size(), 3u);
  // The multi-line reason is folded onto one line, "The disk is full. No room left.". The CRLF
  // after it is where the description ends and the location begins, since b.pptx is the report's
  // last line.
  EXPECT_EQ(
      texts[1].rfind(std::string(kNotJoinedHeading) + "\n /decks/a.pptx: Failure while joining a.pptx"
                                                      "\n /decks/b.pptx: The disk is full. No room left.\r\n",
                     0),
      0u)
      << texts[1];
  EXPECT_EQ(texts[2], joinedInPartMessage(2, 4));
}

// Neither entry writes, so the only dialog is the join-failed message.
TEST_F(StartJoining, WithoutAnOutputFileTheJoinFailedMessageShows) {
  addEntries({"a.pptx", "b.pptx"});
  steps.createWrites = false;
  driver.startJoining();
  EXPECT_EQ(
      rig.dialogs.messageTexts(),
      std::vector<std::string>{"Join failed. Please email support@deckweld.example a screenshot of this "
                               "message if you have any questions."});
}

// Every pump during the join calls startJoining again. Those calls return without effect, so one
// Create and one Append run and a single "Done." shows.
TEST_F(StartJoining, ASecondClickWhileTheJoinPumpsEventsDoesNothing) {
  addEntries({"a.pptx", "b.pptx"});
  int reentered = 0;
  rig.window.onPump = [&] {
    if (!driver.joinRunning()) return;
    ++reentered;
    driver.startJoining();
  };
  driver.startJoining();
  // At least two pumps, so the refusal is shown to hold more than once within one join.
  EXPECT_GE(reentered, 2);
  EXPECT_EQ(steps.kinds(), (std::vector<std::string>{"Create a.pptx", "Append b.pptx"}));
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{"Done."});
  EXPECT_FALSE(driver.joinRunning());
}

// Asked to stop while entry `askedDuring` runs (0: not at all), the join ends
// after that entry with what it joined, and says so.
struct StopCase {
  // One case: the entry during which a stop is asked (1-based, counted over Create and Append
  // calls), the calls expected, the end message, and whether the join counts as stopped.
  const char* name;
  int askedDuring;
  std::vector<std::string> joined;  // the calls made
  std::string message;
  bool stopped;
};

class StartJoiningStopped : public StartJoining, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StartJoiningStopped, EndsAfterTheCurrentEntryWithTheEntriesSoFar) {
  const StopCase& c = GetParam();
  addEntries({"a.pptx", "b.pptx", "c.pptx", "d.pptx"});
  int entry = 0;
  const auto during = [&] {
    // The same counter serves both hooks, so entries are numbered across Create and Append alike.
    if (++entry == c.askedDuring) driver.requestStop();
  };
  steps.onCreate = during;
  steps.onAppend = during;
  const JoinOutcome outcome = driver.startJoining();
  EXPECT_EQ(outcome, JoinOutcome::Done);
  EXPECT_EQ(steps.kinds(), c.joined);
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{c.message});
  EXPECT_EQ(driver.lastJoin().stopped, c.stopped);
  EXPECT_EQ(driver.lastJoin().joinedWhole, static_cast<int>(c.joined.size()));
  // A stopped join still puts its output in place and leaves no set-aside copy or lock file.
  EXPECT_EQ(names(), std::set<std::string>{"joined.ppt"});
  // The request does not outlive its join.
  EXPECT_FALSE(driver.stopRequested());
  steps.onCreate = steps.onAppend = nullptr;
  rig.dialogs.messages.clear();
  // A join after a stopped one must run every entry and end with "Done.", showing the stop request
  // was cleared.
  driver.startJoining();
  EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{"Done."});
}

// Stopping during the first of four entries joins 1 ("is"); during the third, 3 ("are"). During
// the last entry nothing is left, so the join is not marked stopped and ends with "Done.".
INSTANTIATE_TEST_SUITE_P(Moments, StartJoiningStopped,
                         ::testing::Values(StopCase{"DuringTheFirst",
                                                    1,
                                                    {"Create a.pptx"},
                                                    "Joining was stopped. 1 of 4 files is in joined.ppt.",
                                                    true},
                                           StopCase{"DuringTheThird",
                                                    3,
                                                    {"Create a.pptx", "Append b.pptx", "Append c.pptx"},
                                                    "Joining was stopped. 3 of 4 files are in joined.ppt.",
                                                    true},
                                           // Nothing is left to stop before: the join ends as it would have.
                                           StopCase{"DuringTheLast",
                                                    4,
                                                    {"Create a.pptx", "Append b.pptx", "Append c.pptx",
                                                     "Append d.pptx"},
                                                    "Done.",
                                                    false}),
                         [](const auto& param) { return std::string(param.param.name); });

// askToStop with no join running asks nothing and returns false. During the join it asks Yes or No
// at each of the two appends. No at b.pptx lets the join go on. Yes at c.pptx, the last entry,
// leaves nothing to skip, so the join ends with "Done.".
TEST_F(StartJoining, EscapeAsksBeforeStoppingAndNoLeavesTheJoinRunning) {
  addEntries({"a.pptx", "b.pptx", "c.pptx"});
  // No the first time, Yes the second.
  rig.dialogs.messageAnswers = {MessageResult::No, MessageResult::Yes};
  steps.onAppend = [&] { driver.askToStop(); };
  EXPECT_FALSE(driver.askToStop()) << "no join runs";
  driver.startJoining();
  EXPECT_EQ(steps.kinds(), (std::vector<std::string>{"Create a.pptx", "Append b.pptx", "Append c.pptx"}));
  EXPECT_EQ(rig.dialogs.messageTexts(), (std::vector<std::string>{kStopQuestion, kStopQuestion, "Done."}));
  EXPECT_EQ(rig.dialogs.messages[0].buttons, MessageButtons::YesNo);
}

// The end message's offers, each carried out through the desktop shell; a
// desktop that cannot do it, at once or when its opener gives up later, is
// said so once, with the output's path; a desktop that would open the
// output with Deckweld opens nothing.
struct OfferCase {
  // One case: the button chosen (0 OK, 1 Open, 2 Show in Folder), how the desktop answers, whether
  // it answers only after the end message, the files and folders the shell is asked to open, and
  // the refusal message expected.
  const char* name;
  int answer;
  OpenAnswer desktop;
  bool later;                               // the desktop answers after the end message is gone
  std::vector<std::string> files, folders;  // asked of the shell; "" stands for the output folder
  const char* refusal;                      // said after "Done.", the output's path below it
};

class StartJoiningOffers : public StartJoining, public ::testing::WithParamInterface<OfferCase> {};

// The shell is asked to open exactly what the chosen offer names. A refusal appears after "Done."
// with the output path on a CRLF below it, even when the desktop answers only later.
TEST_P(StartJoiningOffers, CarryOutTheOneChosen) {
  const OfferCase& c = GetParam();
  addEntries({"a.pptx"});
  rig.dialogs.actionAnswers = {c.answer};
  rig.shell.opens = c.desktop == OpenAnswer::Opened;
  rig.shell.onlyDeckweld = c.desktop == OpenAnswer::OnlyDeckweld;
  rig.shell.later = c.later;
  driver.startJoining();
  EXPECT_FALSE(driver.joinRunning());
  ASSERT_EQ(rig.dialogs.actionsOffered.size(), 1u);
  EXPECT_EQ(rig.dialogs.actionsOffered[0], (std::vector<std::string>{"Open joined.ppt", "Show in Folder"}));
  std::vector<std::string> files, folders;
  for (const auto& f : c.files) files.push_back(f.empty() ? output() : f);
  for (const auto& f : c.folders) folders.push_back(f.empty() ? folder.string() : f);
  EXPECT_EQ(rig.shell.openedFiles, files);
  EXPECT_EQ(rig.shell.opened, folders);
  // A late answer must not show anything until the shell delivers it.
  if (c.later) {
    EXPECT_EQ(rig.dialogs.messageTexts(), std::vector<std::string>{"Done."});
    rig.shell.answerNow();
  }
  std::vector<std::string> messages = {"Done."};
  if (c.refusal != nullptr) messages.push_back(std::string(c.refusal) + "\r\n" + output());
  EXPECT_EQ(rig.dialogs.messageTexts(), messages);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StartJoiningOffers,
    ::testing::Values(
        OfferCase{"Ok", 0, OpenAnswer::Opened, false, {}, {}, nullptr},
        OfferCase{"Open", 1, OpenAnswer::Opened, false, {""}, {}, nullptr},
        OfferCase{"ShowFolder", 2, OpenAnswer::Opened, false, {}, {""}, nullptr},
        OfferCase{"OpenWithoutAProgram",
                  1,
                  OpenAnswer::NothingOpensIt,
                  false,
                  {""},
                  {},
                  kNoProgramForOutputMessage},
        OfferCase{"OpenWithoutAProgramSaidLate",
                  1,
                  OpenAnswer::NothingOpensIt,
                  true,
                  {""},
                  {},
                  kNoProgramForOutputMessage},
        OfferCase{"OpenWhereOnlyDeckweldOpensIt",
                  1,
                  OpenAnswer::OnlyDeckweld,
                  false,
                  {""},
                  {},
                  kNoPresentationProgramMessage},
        OfferCase{"OpenedLate", 1, OpenAnswer::Opened, true, {""}, {}, nullptr},
        OfferCase{
            "ShowWithoutABrowser", 2, OpenAnswer::NothingOpensIt, false, {}, {""}, kNoFileBrowserMessage},
        OfferCase{"ShowWithoutABrowserSaidLate",
                  2,
                  OpenAnswer::NothingOpensIt,
                  true,
                  {},
                  {""},
                  kNoFileBrowserMessage}),
    [](const auto& param) { return std::string(param.param.name); });

// A join that changed a file offers Details beside the two: it shows what
// happened to each file, then the end message again, whose offers still work.
TEST_F(StartJoining, DetailsOfAFittedFileShowThenTheEndMessageComesBack) {
  // b.pptx is fitted from the wide size to the standard one, which adds Details as a third offer.
  // Answer 3 shows the details; the end message returns with the same offers, and answer 1 then
  // opens the output.
  addEntries({"a.pptx", "b.pptx"});
  steps.results["b.pptx"] = EntryResult{2, 2, true, false, {}};
  steps.results["b.pptx"].sourceSize = {12192000, 6858000};
  steps.results["b.pptx"].outputSize = {9144000, 6858000};
  rig.dialogs.actionAnswers = {3, 1};
  driver.startJoining();
  const std::vector<std::string> offers = {kOpenOutputButton, kShowInFolderButton, kDetailsButton};
  EXPECT_EQ(rig.dialogs.actionsOffered, (std::vector<std::vector<std::string>>{offers, offers}));
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Done.");
  EXPECT_EQ(texts[1], joinDetailsText(driver.lastJoin().entries));
  EXPECT_NE(texts[1].find("b.pptx: 2 slides joined\n  fitted from"), std::string::npos) << texts[1];
  EXPECT_EQ(texts[2], "Done.");
  EXPECT_EQ(rig.shell.openedFiles, std::vector<std::string>{output()});
}

// The late entry is added while a.pptx runs. It is not joined, but it raises the count: the first
// entry shows 1 of 2, which is 50, and the second 2 of 3, which is 66. The bar never reaches 100
// before going back to 0.
TEST_F(StartJoining, EntriesDroppedDuringTheJoinCountForProgressButAreNotJoined) {
  addEntries({"a.pptx", "b.pptx"});
  // Dropped while the first entry is being processed.
  rig.window.onPump = [&] {
    if (rig.window.text() == "Processing: a.pptx" && rig.list.count() == 2)
      rig.list.addItem("/decks/late.pptx");
  };
  driver.startJoining();
  EXPECT_EQ(steps.kinds(), (std::vector<std::string>{"Create a.pptx", "Append b.pptx"}));
  // The bar then ends below 100.
  EXPECT_EQ(rig.window.progressHistory, (std::vector<int>{50, 66, 0}));
}

// Each Create throws and is reported at step 132, and the next entry is tried as the target. No
// output exists at the end, so the join-failed message follows, and the count and pointer are back
// to 0.
TEST_F(StartJoining, AFailingCallIsReportedAndTheNextEntryIsTriedAsTheTarget) {
  addEntries({"a.pptx", "b.pptx"});
  steps.createFails = true;
  driver.startJoining();
  EXPECT_EQ(steps.kinds(), (std::vector<std::string>{"Create a.pptx", "Create b.pptx"}));
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_EQ(texts.size(), 3u);
  for (int k : {0, 1}) {
    EXPECT_NE(texts[k].find("\r\nin Tarnvale2021/08/31.Form1.PushButton2_Click at line 132\r\r"),
              std::string::npos);
  }
  // Nothing was written, and the join-failed message says so for every file.
  EXPECT_EQ(texts[2], joinFailedMessage());
  EXPECT_EQ(driver.lastJoin().joinedWhole, 0);
  EXPECT_EQ(rig.window.pointer(), 0);
  EXPECT_FALSE(driver.joinRunning());
}

// A driver built without join steps reports every entry at step 132 as an object that cannot be
// created, then ends with the join-failed message.
TEST_F(StartJoining, WithoutJoinOperationsEachEntryIsReported) {
  JoinDriver bare(rig.platform);
  addEntries({"a.pptx", "b.pptx"});
  bare.startJoining();
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("ActiveX component can't create object\r\n"), std::string::npos);
  EXPECT_NE(texts[0].find("at line 132"), std::string::npos);
  EXPECT_NE(texts[1].find("at line 132"), std::string::npos);
  EXPECT_EQ(texts[2].rfind("Join failed.", 0), 0u);
}

// A list whose count fails once, as a list gone away would.
class ListFailingOnce : public MemoryListControl {
 public:
  // Throws ObjectRequired on the first count only. The flag is mutable because count is const.
  int count() const override {
    if (failNext) {
      failNext = false;
      throw Failure(ErrorNumber::ObjectRequired);
    }
    return MemoryListControl::count();
  }
  mutable bool failNext = true;
};

// The same rig parts as the fixture but with this list. The failed count is reported at step 104,
// yet the folder test and the join still run, and one entry is joined.
TEST_F(StartJoining, AFailedEntryCountGoesOnWithTheFolderTest) {
  ListFailingOnce list;
  list.addItem("/decks/a.pptx");
  Platform platform{rig.dialogs, rig.settings, rig.files,  rig.shell, rig.registry,
                    rig.window,  rig.window,   rig.window, rig.text1, list};
  JoinDriver failing(platform, &steps);
  failing.startJoining();
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("at line 104"), std::string::npos);
  EXPECT_EQ(texts[1], "Done.");
  EXPECT_EQ(steps.kinds(), std::vector<std::string>{"Create a.pptx"});
}

// --- One join per output folder ----------------------------------------------

// The folder's lock held from outside the driver, as another process (a
// second window, or deckweld-join) holds it while its join runs.
class HeldLock {
 public:
  // O_CREAT makes the lock file if needed. The lock is exclusive and non-blocking, so taken is
  // false at once while another holder has it. Closing the descriptor in the destructor releases
  // the lock.
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    taken_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool taken() const { return taken_; }

 private:
  int fd_;
  bool taken_ = false;
};

// The spellings of the output folder a second window or script may use.
class StartJoiningIntoAFolderBeingJoinedInto : public StartJoining,
                                               public ::testing::WithParamInterface<std::string> {
 protected:
  void TearDown() override {
    fs::remove(folder.string() + "-link");
    StartJoining::TearDown();
  }
  // A doubled separator at each end and a symlinked folder must find the same lock as the folder
  // as chosen.
  std::string folderText() {
    if (GetParam() == "doubled separators") return "/" + folder.string() + "//";
    if (GetParam() == "folder link") {
      fs::create_directory_symlink(folder, folder.string() + "-link");
      return folder.string() + "-link";
    }
    return folder.string();
  }
};

// While the lock is held elsewhere, the press is refused with the busy message and changes nothing
// in the folder. Once the lock file is gone, the folder is as before the press and the next press
// joins.
TEST_P(StartJoiningIntoAFolderBeingJoinedInto, IsRefusedAtOnceAndTouchesNothing) {
  std::ofstream(output()) << "old";
  // A user's file whose name resembles a set-aside copy, which must survive the refusal untouched.
  std::ofstream(folder / ".previous.joined.ppt") << "mine";
  rig.text1.setText(folderText());
  addEntries({"a.pptx", "b.pptx"});
  const auto before = folderContents();
  {
    HeldLock other(lockFile());
    ASSERT_TRUE(other.taken());
    const auto held = folderContents();
    EXPECT_EQ(driver.startJoining(), JoinOutcome::Refused);
    ASSERT_EQ(rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(rig.dialogs.messages[0].text, kOutputFolderBusyMessage);
    EXPECT_EQ(rig.dialogs.messages[0].caption, "Deckweld");
    EXPECT_TRUE(steps.calls.empty());
    EXPECT_TRUE(rig.window.pointerHistory.empty());
    EXPECT_TRUE(rig.window.progressHistory.empty());
    EXPECT_FALSE(driver.joinRunning());
    // Compared with the snapshot taken while the lock was held, so the lock file itself is allowed
    // to be present.
    EXPECT_EQ(folderContents(), held);
  }
  // Once the other join has ended, the same press joins.
  fs::remove(lockFile());
  EXPECT_EQ(folderContents(), before);
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
  EXPECT_EQ(steps.kinds(), (std::vector<std::string>{"Create a.pptx", "Append b.pptx"}));
}

INSTANTIATE_TEST_SUITE_P(Spellings, StartJoiningIntoAFolderBeingJoinedInto,
                         ::testing::Values("as chosen", "doubled separators", "folder link"),
                         [](const auto& param) {
                           std::string name = param.param;
                           for (auto& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

struct EndingCase {
  const char* name;
  bool createWrites;
  bool createFails;
  JoinOutcome outcome;
};

class StartJoiningEndings : public StartJoining, public ::testing::WithParamInterface<EndingCase> {};

// While a join runs, a second window's press into the same folder is refused;
// however the join ends, the lock is dropped and its file removed before the
// end message is shown.
TEST_P(StartJoiningEndings, HoldTheFolderUntilTheEndAndThenLeaveItFree) {
  // On the first Create, the folder's lock must be held, and a second driver's press must be
  // refused without calls. By the time the end message shows, the lock file is gone or free,
  // whether the join ended Done, wrote nothing, or failed on its first step.
  std::ofstream(output()) << "old";
  addEntries({"a.pptx", "b.pptx"});
  steps.createWrites = GetParam().createWrites;
  steps.createFails = GetParam().createFails;
  RecordingSteps secondSteps{rig};
  JoinDriver secondWindow{rig.platform, &secondSteps};
  JoinOutcome secondOutcome = JoinOutcome::Done;
  bool heldDuringTheJoin = false;
  steps.onCreate = [&] {
    heldDuringTheJoin = !HeldLock(lockFile()).taken();
    secondOutcome = secondWindow.startJoining();
  };
  // The end message may stay up for long: the folder is free meanwhile.
  std::optional<bool> freeAtTheEndMessage;
  rig.dialogs.onMessage = [&](const std::string& text) {
    if (text != kDoneMessage && text != joinFailedMessage()) return;
    // An absent lock file or one that can be taken both count as free.
    freeAtTheEndMessage = !fs::exists(lockFile()) || HeldLock(lockFile()).taken();
  };
  EXPECT_EQ(driver.startJoining(), GetParam().outcome);
  EXPECT_TRUE(heldDuringTheJoin);
  EXPECT_EQ(freeAtTheEndMessage, std::optional<bool>(true));
  EXPECT_EQ(secondOutcome, JoinOutcome::Refused);
  EXPECT_TRUE(secondSteps.calls.empty());
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_FALSE(texts.empty());
  // The second window's refusal was shown during the join, so it is the first message.
  EXPECT_EQ(texts[0], kOutputFolderBusyMessage);

  EXPECT_FALSE(fs::exists(lockFile()));
  EXPECT_TRUE(copies().empty());
  // Taking the lock creates the file again, so it is removed before the second driver's join and
  // the name check.
  EXPECT_TRUE(HeldLock(lockFile()).taken());
  fs::remove(lockFile());
  steps.onCreate = nullptr;
  rig.dialogs.onMessage = nullptr;
  steps.createWrites = true;
  steps.createFails = false;
  EXPECT_EQ(secondWindow.startJoining(), JoinOutcome::Done);
  EXPECT_EQ(names(), std::set<std::string>{"joined.ppt"});
}

INSTANTIATE_TEST_SUITE_P(Endings, StartJoiningEndings,
                         ::testing::Values(EndingCase{"Done", true, false, JoinOutcome::Done},
                                           EndingCase{"NothingWritten", false, false, JoinOutcome::Failed},
                                           EndingCase{"FirstStepFails", true, true, JoinOutcome::Failed}),
                         [](const auto& param) { return std::string(param.param.name); });

// A presentation server already running, declined with No, refuses the join and leaves the folder
// empty with no lock file, and the lock free.
TEST_F(StartJoining, ARefusalByTheRunningServerGuardLeavesTheFolderFree) {
  test::FakeAutomationServer server;
  server.registerIn(rig.registry);
  rig.registry.createObject("PowerPoint.Application");
  rig.dialogs.messageAnswers = {MessageResult::No};
  addEntries({"a.pptx"});
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Refused);
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(HeldLock(lockFile()).taken());
}

// --- The set-aside copy takes no name of the user's ---------------------------

struct UsersFileCase {
  // One case: whether an old output exists and whether the join writes one.
  const char* name;
  bool oldOutput;
  bool joinWrites;
};

class StartJoiningBesideTheUsersFiles : public StartJoining,
                                        public ::testing::WithParamInterface<UsersFileCase> {};

TEST_P(StartJoiningBesideTheUsersFiles, NeverMovesChangesOrRemovesThem) {
  // Seven bytes including a NUL and 0xff, given with an explicit length so the string keeps all of
  // them and any change shows.
  const std::string mine("mine\0\xff\n", 7);
  std::ofstream(folder / ".previous.joined.ppt", std::ios::binary) << mine;
  std::ofstream(folder / ".joined.ppt.bak") << "also mine";
  if (GetParam().oldOutput) std::ofstream(output()) << "old";
  addEntries({"a.pptx", "b.pptx"});
  steps.createWrites = GetParam().joinWrites;
  std::map<std::string, std::string> during;
  // The second entry is appended, or made the target when the first wrote nothing.
  steps.onAppend = [&] { during = folderContents(); };
  // Without an append, the second Create is the second entry's turn; the snapshot is taken there.
  steps.onCreate = [&] {
    if (steps.calls.size() == 2) during = folderContents();
  };
  driver.startJoining();

  // Snapshots taken mid-join must still show both user files unchanged.
  EXPECT_EQ(during[".previous.joined.ppt"], mine);
  EXPECT_EQ(during[".joined.ppt.bak"], "also mine");
  std::map<std::string, std::string> expected{{".previous.joined.ppt", mine},
                                              {".joined.ppt.bak", "also mine"}};
  if (GetParam().joinWrites) {
    expected["joined.ppt"] = "deck";
  } else if (GetParam().oldOutput) {
    expected["joined.ppt"] = "old";
  }
  // At the end only the two user files and, when one exists, the output remain: no copy and no
  // lock file.
  EXPECT_EQ(folderContents(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartJoiningBesideTheUsersFiles,
                         ::testing::Values(UsersFileCase{"OldOutputJoinWrites", true, true},
                                           UsersFileCase{"OldOutputJoinWritesNothing", true, false},
                                           UsersFileCase{"NoOldOutputJoinWrites", false, true},
                                           UsersFileCase{"NoOldOutputJoinWritesNothing", false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Each entry is read as the file it named when the join began: the user's
// .previous.joined.ppt as itself, joined.ppt as the old output.
TEST_F(StartJoining, ListedFilesBesideTheOutputAreReadAsThemselves) {
  // The user's .previous.joined.ppt is read as itself each time it is listed, and joined.ppt as
  // the old output: "mine", "old", "mine". The first call's source is the listed path itself, not
  // a copy.
  const std::string previous = (folder / ".previous.joined.ppt").string();
  std::ofstream(previous) << "mine";
  std::ofstream(output()) << "old";
  for (const auto& entry : {previous, output(), previous}) rig.list.addItem(entry);
  std::vector<std::string> read;
  steps.onCreate = [&] { read.push_back(readAll(steps.calls.back().source)); };
  steps.onAppend = steps.onCreate;
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Done);
  EXPECT_EQ(read, (std::vector<std::string>{"mine", "old", "mine"}));
  EXPECT_EQ(steps.calls[0].source, previous);
  EXPECT_EQ(readAll(previous), "mine");
}

// --- A join that is killed --------------------------------------------------

class StartJoiningAfterAKilledJoin : public StartJoining, public ::testing::WithParamInterface<bool> {
 protected:
  // Runs a join in a child process that is killed while it makes the output,
  // the old output set aside and the folder's lock held.
  void killedJoin() {
    // The child process raises SIGKILL inside Create, so it dies with the old output set aside and
    // the lock held. _exit keeps a child that was not killed from running the rest of the test
    // program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      steps.onCreate = [] { ::raise(SIGKILL); };
      driver.startJoining();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Anything other than death by SIGKILL means the child did not stop midway, and the test stops
    // here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the join was not killed midway";
  }
};

// A file named like a copy that no join recorded is treated as the user's and kept. After the kill
// the output is missing and one copy holds "old". The next join takes that copy over: listed
// joined.ppt reads "old" from it. The output is then "deck", or "old" restored when nothing was
// written.
TEST_P(StartJoiningAfterAKilledJoin, TheNextJoinRunsAndRecoversTheOldOutput) {
  std::ofstream(output()) << "old";
  std::ofstream(folder / ".previous.joined.ppt") << "mine";
  // A name of the copies' form that no join recorded is the user's.
  const std::string stray = (folder / (std::string(kSetAsidePrefix) + "stray")).string();
  std::ofstream(stray) << "stray";
  addEntries({"a.pptx", "b.pptx"});
  killedJoin();
  ASSERT_FALSE(fs::exists(output()));
  std::vector<std::string> left;
  for (const auto& copy : copies()) {
    if (copy != stray) left.push_back(copy);
  }
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(readAll(left[0]), "old");

  // joined.ppt listed reads the old output from the copy taken over.
  rig.list.addItem(output());
  std::string readForOutput;
  // Appended, or made the target when nothing before it wrote one.
  steps.onAppend = steps.onCreate = [&] {
    if (steps.calls.back().progressText == "Processing: joined.ppt")
      readForOutput = readAll(steps.calls.back().source);
  };
  steps.createWrites = GetParam();
  EXPECT_EQ(driver.startJoining(), GetParam() ? JoinOutcome::Done : JoinOutcome::Failed);
  EXPECT_EQ(readForOutput, "old");
  EXPECT_EQ(readAll(output()), GetParam() ? "deck" : "old");
  EXPECT_EQ(folderContents(),
            (std::map<std::string, std::string>{{".previous.joined.ppt", "mine"},
                                                {fs::path(stray).filename().string(), "stray"},
                                                {"joined.ppt", GetParam() ? "deck" : "old"}}));
}

INSTANTIATE_TEST_SUITE_P(NextJoin, StartJoiningAfterAKilledJoin, ::testing::Bool(), [](const auto& param) {
  return std::string(param.param ? "Writes" : "WritesNothing");
});

// A join killed after it wrote an output: the next join keeps that output as
// the old one and removes the copy the killed join left.
TEST_F(StartJoining, ACopyLeftBesideAWrittenOutputIsRemovedByTheNextJoin) {
  // The child is killed during the append, after Create wrote "deck". The next join writes
  // nothing, yet keeps "deck" as the old output and removes the copy the killed join left.
  std::ofstream(output()) << "old";
  addEntries({"a.pptx", "b.pptx"});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    steps.onAppend = [] { ::raise(SIGKILL); };
    driver.startJoining();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(readAll(output()), "deck");
  ASSERT_EQ(copies().size(), 1u);

  steps.createWrites = false;
  EXPECT_EQ(driver.startJoining(), JoinOutcome::Failed);
  EXPECT_EQ(folderContents(), (std::map<std::string, std::string>{{"joined.ppt", "deck"}}));
}
// The join over the real join operations and a scripted presentation server:
// what the summary, the end report and the end message say is checked
// against the slides of the output the server last saved.
struct ServerCase {
  // One case: entries with slide counts, server faults to script, the files the end report should
  // name, and which of those go under the converter's reason.
  const char* name;
  // The entries, each with its slide count; -1: a file the server cannot open.
  std::vector<std::pair<std::string, int>> entries;
  std::function<void(test::FakeAutomationServer&)> faults;
  std::vector<std::string> notJoined;   // named in the end report, in list order
  std::vector<std::string> passedOver;  // of them, those under the converter's reason
};

// Both the description the server fails with and the text expected once under "Passed over:" in
// the end report.
const char* kGaveUp = "LibreOffice was not asked: it did not finish converting an earlier file of this join.";

// Calls that fail from the n-th one that matches on (1-based), `times` times.
std::function<bool(const std::string&)> fromTheNth(std::function<bool(const std::string&)> matches, int n,
                                                   int times = -1) {
  auto seen = std::make_shared<int>(0);
  return [=](const std::string& call) {
    if (!matches(call)) return false;
    ++*seen;
    return *seen >= n && (times < 0 || *seen < n + times);
  };
}

// A save call matches when it starts with "Presentation.SaveAs(" and carries the given format
// number just before ") of".
bool isSave(const std::string& call, int format) {
  return call.rfind("Presentation.SaveAs(", 0) == 0 &&
         call.find("," + std::to_string(format) + ") of") != std::string::npos;
}

// As the engine does: the 97-2003 save is refused with the unspecified
// failure, and the join saves Open XML instead.
void refuseFormatOne(test::FakeAutomationServer& server) {
  // Every format-1 save is refused, so the join saves in format 24, as the DiskFillsUp case relies
  // on.
  server.failWhen([](const std::string& call) { return isSave(call, 1); }, ErrorNumber::AutomationUnspecified,
                  "The 97-2003 format is not written by a save");
}

void openFails(test::FakeAutomationServer& server, const std::string& name, long number,
               const std::string& description) {
  // Any Presentations.Open call for that /decks/ file fails with the given number and description.
  server.failCallsStartingWith("Presentations.Open(/decks/" + name + ")", number, description);
}

class StartJoiningWithTheServer : public StartJoining, public ::testing::WithParamInterface<ServerCase> {
 protected:
  // The server is registered before any test runs, so the real join steps can create it through
  // the registry.
  void SetUp() override {
    StartJoining::SetUp();
    server.registerIn(rig.registry);
  }
  test::FakeAutomationServer server;
  PowerPointJoinSteps realSteps{rig.platform};
  JoinDriver joining{rig.platform, &realSteps};
};

TEST_P(StartJoiningWithTheServer, CountsAndNamesByTheSlidesOfTheSavedOutput) {
  const ServerCase& c = GetParam();
  long id = 256;
  // Each deck gets its own id range, starting at 256 and 100 apart. Its slide labels are prefixed
  // with the file name, so slides in the saved output can be traced to their file. Entries with -1
  // get no deck, so opening them fails.
  for (const auto& [name, slides] : c.entries) {
    rig.list.addItem("/decks/" + name);
    if (slides < 0) continue;
    test::FakeDeck deck =
        test::fakeDeck(std::vector<std::string>(static_cast<std::size_t>(slides), "solid"), id);
    id += 100;
    for (auto& slide : deck.slides) slide.label = name + ":" + slide.label;
    server.decks["/decks/" + name] = deck;
  }
  if (c.faults) c.faults(server);
  EXPECT_EQ(joining.startJoining(), JoinOutcome::Done);

  // The truth: which files have every slide in the output as last saved.
  ASSERT_TRUE(server.saved.count(output()));
  // The truth is taken from the output as the server last saved it: a file is whole when each of
  // its slides appears there exactly once.
  std::multiset<std::string> inOutput;
  for (const auto& slide : server.saved.at(output()).deck.slides) inOutput.insert(slide.label);
  std::vector<std::string> whole, missing;
  for (const auto& [name, slides] : c.entries) {
    bool all = slides >= 0;
    if (all) {
      for (const auto& slide : server.decks.at("/decks/" + name).slides)
        all = all && inOutput.count(slide.label) == 1;
    }
    (all ? whole : missing).push_back(name);
  }
  // Checks that the case's own expectation matches that truth before the driver's report is judged
  // against it.
  EXPECT_EQ(missing, c.notJoined) << "the case does not describe the output";
  const int files = static_cast<int>(c.entries.size());
  EXPECT_EQ(joining.lastJoin().joinedWhole, static_cast<int>(whole.size()));
  const auto texts = rig.dialogs.messageTexts();
  ASSERT_FALSE(texts.empty());
  if (missing.empty()) {
    EXPECT_EQ(texts, std::vector<std::string>{kDoneMessage});
    return;
  }
  EXPECT_EQ(texts.back(), joinedInPartMessage(static_cast<int>(whole.size()), files));
  ASSERT_GE(texts.size(), 2u);
  const std::string& report = texts[texts.size() - 2];
  EXPECT_NE(report.find("\r\nin Tarnvale2021/08/31.Form1.PushButton2_Click at line 147\r\r"),
            std::string::npos);
  // The lines of the description: the heading, each file with a reason of its
  // own, then the converter's reason once with the files passed over for it.
  std::vector<std::string> lines;
  // The description is the report up to its first CRLF, split into lines on "\n".
  std::istringstream description(report.substr(0, report.find("\r\n")));
  for (std::string line; std::getline(description, line);) lines.push_back(line);
  std::vector<std::string> expected{kNotJoinedHeading};
  for (const auto& name : missing) {
    if (std::find(c.passedOver.begin(), c.passedOver.end(), name) == c.passedOver.end())
      expected.push_back(" /decks/" + name + ": ");
  }
  if (!c.passedOver.empty()) expected.push_back(std::string(" Passed over: ") + kGaveUp);
  for (const auto& name : c.passedOver) expected.push_back("  /decks/" + name);
  ASSERT_EQ(lines.size(), expected.size()) << report;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // An expected line ending in a space is only a prefix: the file's own reason must follow it.
    if (expected[k].back() == ' ') {
      // A file with a reason of its own has one.
      EXPECT_EQ(lines[k].substr(0, expected[k].size()), expected[k]) << report;
      EXPECT_GT(lines[k].size(), expected[k].size()) << report;
    } else {
      EXPECT_EQ(lines[k], expected[k]) << report;
    }
  }
  // A file passed over has no report of its own.
  for (const auto& name : c.passedOver) {
    // k + 2 < size leaves out the last two texts, the end report and the end message; no earlier
    // report may name a passed-over file.
    for (std::size_t k = 0; k + 2 < texts.size(); ++k) EXPECT_EQ(texts[k].find(name), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartJoiningWithTheServer,
    ::testing::Values(
        ServerCase{"AllJoined", {{"a.pptx", 2}, {"b.pptx", 3}, {"c.pptx", 1}}, refuseFormatOne, {}, {}},
        ServerCase{"FirstCannotBeOpened", {{"a.pptx", -1}, {"b.pptx", 3}, {"c.pptx", 1}}, {}, {"a.pptx"}, {}},
        ServerCase{"FirstTwoCannotBeOpened",
                   {{"a.pptx", -1}, {"b.ppt", -1}, {"c.pptx", 2}, {"d.pptx", 1}},
                   {},
                   {"a.pptx", "b.ppt"},
                   {}},
        ServerCase{"FirstConversionFails",
                   {{"a.ppt", 2}, {"b.pptx", 1}, {"c.pptx", 1}},
                   [](auto& server) {
                     openFails(server, "a.ppt", ErrorNumber::AutomationUnspecified,
                               "LibreOffice could not read a.ppt");
                   },
                   {"a.ppt"},
                   {}},
        // LibreOffice gave up on b.ppt: later legacy files are not read, and
        // said so once.
        ServerCase{"LibreOfficeGaveUp",
                   {{"a.pptx", 2}, {"b.ppt", 1}, {"c.ppt", 2}, {"d.odp", 1}, {"e.pptx", 1}},
                   [](auto& server) {
                     openFails(server, "b.ppt", ErrorNumber::AutomationUnspecified,
                               "LibreOffice did not finish converting b.ppt");
                     openFails(server, "c.ppt", ErrorNumber::OperationAborted, kGaveUp);
                     openFails(server, "d.odp", ErrorNumber::OperationAborted, kGaveUp);
                   },
                   {"b.ppt", "c.ppt", "d.odp"},
                   {"c.ppt", "d.odp"}},
        ServerCase{"LibreOfficeGaveUpOnTheFirst",
                   {{"a.ppt", 1}, {"b.odp", 1}, {"c.pptx", 2}, {"d.pptx", 1}},
                   [](auto& server) {
                     openFails(server, "a.ppt", ErrorNumber::AutomationUnspecified,
                               "LibreOffice did not finish converting a.ppt");
                     openFails(server, "b.odp", ErrorNumber::OperationAborted, kGaveUp);
                   },
                   {"a.ppt", "b.odp"},
                   {"b.odp"}},
        // The disk fills up at the third save: as the engine fails there.
        ServerCase{"DiskFillsUp",
                   {{"a.pptx", 2}, {"b.pptx", 1}, {"c.pptx", 3}, {"d.pptx", 1}},
                   [](auto& server) {
                     refuseFormatOne(server);
                     const Failure full = failureFromErrno(ENOSPC, "joined.ppt");
                     server.failWhen(fromTheNth([](const std::string& call) { return isSave(call, 24); }, 3),
                                     full.number(), full.description());
                   },
                   {"c.pptx", "d.pptx"},
                   {}},
        // A save refused with a failure the join passes over without a report.
        ServerCase{"SaveRefusedWithoutAReport",
                   {{"a.pptx", 1}, {"b.pptx", 2}, {"c.pptx", 1}},
                   [](auto& server) {
                     server.failWhen(
                         fromTheNth([](const std::string& call) { return isSave(call, 1); }, 2, 1),
                         ErrorNumber::PermissionDenied, "Permission denied");
                   },
                   {"b.pptx"},
                   {}},
        ServerCase{"ASlideCannotBePasted",
                   {{"a.pptx", 1}, {"b.pptx", 2}, {"c.pptx", 1}},
                   [](auto& server) {
                     server.failWhen(
                         fromTheNth(
                             [](const std::string& call) { return call.rfind("Slides.Paste(", 0) == 0; }, 2,
                             1),
                         ErrorNumber::AutomationUnspecified, "The clipboard is busy");
                   },
                   {"b.pptx"},
                   {}}),
    [](const auto& param) { return std::string(param.param.name); });

// A server already created in the registry makes the join ask the open-server question first.
class StartJoiningWithServerRunning : public StartJoining {
 protected:
  void SetUp() override {
    StartJoining::SetUp();
    server.registerIn(rig.registry);
    rig.registry.createObject("PowerPoint.Application");
    addEntries({"a.pptx"});
  }
  test::FakeAutomationServer server;
};

// Answering No ends the command after the question alone: no calls, and the pointer and progress
// untouched.
TEST_F(StartJoiningWithServerRunning, NoEndsTheCommandWithoutTouchingTheWindow) {
  rig.dialogs.messageAnswers = {MessageResult::No};
  driver.startJoining();
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_EQ(rig.dialogs.messages[0].text, kPowerPointOpenQuestion);
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_TRUE(rig.window.pointerHistory.empty());
  EXPECT_TRUE(rig.window.progressHistory.empty());
  EXPECT_FALSE(driver.joinRunning());
}

// Answering Yes runs the join as usual, so the question comes before "Done.".
TEST_F(StartJoiningWithServerRunning, YesGoesOn) {
  rig.dialogs.messageAnswers = {MessageResult::Yes};
  driver.startJoining();
  EXPECT_EQ(steps.kinds(), std::vector<std::string>{"Create a.pptx"});
  EXPECT_EQ(rig.dialogs.messageTexts(), (std::vector<std::string>{kPowerPointOpenQuestion, "Done."}));
}

}  // namespace
}  // namespace deckweld

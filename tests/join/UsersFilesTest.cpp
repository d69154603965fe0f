// Nothing of the user's is touched by deckweld-join's options, by what sits
// under the name of the output's lock, or by a folder moved during a join:
// each case either writes the report and the output, or is refused with every
// file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/join/JoinCommand.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/ProcessWatch.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

using testsupport::JoinRun;
using testsupport::readAll;
using testsupport::runJoin;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Everything in a folder tree: each path with what it is and holds (a
// file's bytes, a link's target, a FIFO, a folder).
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    const std::string name = fs::relative(path, root).string();
    const auto status = fs::symlink_status(path);
    if (fs::is_symlink(status)) {
      all[name] = "link to " + fs::read_symlink(path).string();
    } else if (fs::is_directory(status)) {
      all[name] = "folder";
    } else if (fs::is_fifo(status)) {
      all[name] = "fifo";
    } else if (fs::is_regular_file(status)) {
      struct stat info {};
      ::lstat(path.c_str(), &info);
      all[name] =
          "file (" + std::to_string(info.st_nlink) + " names) " +
          (info.st_size > (1 << 20) ? "of " + std::to_string(info.st_size) + " bytes" : readAll(path));
    } else {
      all[name] = "other";
    }
  }
  return all;
}

class UsersFiles : public testsupport::JoinCommandTest {
 protected:
  void SetUp() override {
    JoinCommandTest::SetUp();
    alpha = deck("Alpha", 2);
    beta = deck("Beta", 1);
    std::ofstream(folder / "out" / "joined.ppt") << "the user's old output";
    std::ofstream(folder / "precious.txt") << "the user's own file";
  }
  fs::path out() const { return folder / "out"; }
  JoinRun join(const std::vector<std::string>& options, const std::vector<std::string>& files) const {
    std::vector<std::string> arguments = options;
    arguments.push_back("--out");
    arguments.push_back(out().string());
    arguments.insert(arguments.end(), files.begin(), files.end());
    return runJoin(arguments, noOffice());
  }

  std::string alpha;
  std::string beta;
};

// How a case sets up the place an option names; returns the option's value.
using Placement = std::function<std::string(const fs::path& folder, const std::string& alpha)>;

struct OptionCase {
  const char* name;
  const char* option;  // "--report" or "--name"
  Placement place;
  bool written;  // a report and an output are written; else refused (status 2)
};

std::string longName(std::size_t bytes, const std::string& ending) {
  return std::string(bytes - ending.size(), 'n') + ending;
}

const OptionCase kOptionCases[] = {
    {"ReportIsTheOutput", "--report",
     [](const fs::path& f, const std::string&) { return (f / "out/joined.ppt").string(); }, false},
    {"ReportIsAnInput", "--report", [](const fs::path&, const std::string& a) { return a; }, false},
    {"ReportIsALinkToAnInput", "--report",
     [](const fs::path& f, const std::string& a) {
       fs::create_symlink(a, f / "link.json");
       return (f / "link.json").string();
     },
     false},
    {"ReportIsAFolder", "--report",
     [](const fs::path& f, const std::string&) {
       fs::create_directory(f / "reports");
       return (f / "reports").string();
     },
     false},
    {"ReportIsADevice", "--report",
     [](const fs::path&, const std::string&) { return std::string("/dev/null"); }, false},
    {"ReportIsAFifo", "--report",
     [](const fs::path& f, const std::string&) {
       ::mkfifo((f / "pipe.json").c_str(), 0600);
       return (f / "pipe.json").string();
     },
     false},
    {"ReportIsASymlink", "--report",
     [](const fs::path& f, const std::string&) {
       fs::create_symlink(f / "precious.txt", f / "r.json");
       return (f / "r.json").string();
     },
     false},
    {"ReportIsADanglingSymlink", "--report",
     [](const fs::path& f, const std::string&) {
       fs::create_symlink(f / "nowhere.json", f / "r.json");
       return (f / "r.json").string();
     },
     false},
    {"ReportHasAnotherName", "--report",
     [](const fs::path& f, const std::string&) {
       fs::create_hard_link(f / "precious.txt", f / "r.json");
       return (f / "r.json").string();
     },
     false},
    {"ReportOf255Bytes", "--report",
     [](const fs::path& f, const std::string&) { return (f / longName(255, ".json")).string(); }, true},
    {"NameIsAnInput", "--name",
     [](const fs::path& f, const std::string& a) {
       fs::copy_file(a, f / "out/deck.pptx");
       return std::string("deck.pptx");
     },
     false},
    {"NameIsAFolder", "--name",
     [](const fs::path& f, const std::string&) {
       fs::create_directory(f / "out/week.pptx");
       return std::string("week.pptx");
     },
     false},
    {"NameIsAFifo", "--name",
     [](const fs::path& f, const std::string&) {
       ::mkfifo((f / "out/week.pptx").c_str(), 0600);
       return std::string("week.pptx");
     },
     false},
    {"NameIsASymlink", "--name",
     [](const fs::path& f, const std::string&) {
       fs::create_symlink(f / "precious.txt", f / "out/week.pptx");
       return std::string("week.pptx");
     },
     false},
    {"NameIsADanglingSymlink", "--name",
     [](const fs::path& f, const std::string&) {
       fs::create_symlink(f / "nowhere.pptx", f / "out/week.pptx");
       return std::string("week.pptx");
     },
     false},
    {"NameHasAnotherName", "--name",
     [](const fs::path& f, const std::string&) {
       fs::create_hard_link(f / "precious.txt", f / "out/week.pptx");
       return std::string("week.pptx");
     },
     false},
    {"NameOf255Bytes", "--name", [](const fs::path&, const std::string&) { return longName(255, ".pptx"); },
     true},
};

class OptionPaths : public UsersFiles, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionPaths, AreWrittenOrRefusedWithEveryFileAsItWas) {
  const OptionCase& c = GetParam();
  const std::string value = c.place(folder, alpha);
  // The input listed where --name would write, when the case puts one there.
  std::vector<std::string> files = {alpha, beta};
  if (fs::exists(out() / "deck.pptx")) files.push_back((out() / "deck.pptx").string());
  std::vector<std::string> options = {c.option, value};
  // A --name case still gets a report beside it, to see that it is written too.
  const fs::path report = folder / "report.json";
  if (std::string(c.option) == "--name") options.insert(options.end(), {"--report", report.string()});
  const auto before = snapshot(folder);
  struct stat deviceBefore {};
  ::stat("/dev/null", &deviceBefore);

  const JoinRun run = join(options, files);

  struct stat deviceAfter {};
  ::stat("/dev/null", &deviceAfter);
  EXPECT_TRUE(S_ISCHR(deviceAfter.st_mode));
  EXPECT_EQ(deviceAfter.st_ino, deviceBefore.st_ino);
  if (!c.written) {
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(snapshot(folder), before) << run.errors;
    return;
  }
  EXPECT_EQ(run.status, 0) << run.errors;
  const fs::path output = std::string(c.option) == "--name" ? out() / value : out() / "joined.ppt";
  const fs::path written = std::string(c.option) == "--report" ? fs::path(value) : report;
  EXPECT_EQ(testsupport::slideCount(output.string()), 3);
  EXPECT_TRUE(testsupport::checkPackage(output.string()).empty());
  EXPECT_EQ(readAll(written).rfind("{", 0), 0u);
  // Nothing else changed: the old output is replaced only when it is the output.
  auto after = snapshot(folder);
  after.erase(fs::relative(written, folder).string());
  auto expected = before;
  if (output.filename() == "joined.ppt") expected.erase("out/joined.ppt");
  after.erase(fs::relative(output, folder).string());
  EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionPaths, testing::ValuesIn(kOptionCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(UsersFiles, AReportOnStandardOutputIsAllThatIsPrintedThere) {
  const JoinRun run = join({"--report", "-"}, {alpha, beta});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.rfind("{", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\"filesJoinedWhole\""), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "-"));
  EXPECT_FALSE(fs::exists(out() / "-"));
}

// What stands under the name of the output's lock, placed there by someone
// else: the join goes on without writing through it, or is refused saying
// what it is.
struct LockCase {
  const char* name;
  std::function<void(const fs::path& folder)> place;
  bool refused;
};

const LockCase kLockCases[] = {
    {"HardLinkToAnotherFile",
     [](const fs::path& f) { fs::create_hard_link(f / "precious.txt", f / "out/.joined.ppt.lock"); }, true},
    {"Symlink", [](const fs::path& f) { fs::create_symlink(f / "precious.txt", f / "out/.joined.ppt.lock"); },
     true},
    {"Fifo", [](const fs::path& f) { ::mkfifo((f / "out/.joined.ppt.lock").c_str(), 0600); }, true},
    {"Folder", [](const fs::path& f) { fs::create_directory(f / "out/.joined.ppt.lock"); }, true},
    {"OneGibibyte",
     [](const fs::path& f) {
       std::ofstream(f / "out/.joined.ppt.lock") << "x";
       fs::resize_file(f / "out/.joined.ppt.lock", 1ull << 30);
     },
     true},
    // A record naming a file the join did not set aside: by its name alone,
    // or with an identity that is not the file's.
    {"RecordNamingAUsersFile",
     [](const fs::path& f) {
       std::ofstream(f / "out/.joined.ppt.previous-usrfile") << "the user's file of that name";
       struct stat info {};
       ::stat((f / "out/.joined.ppt.previous-usrfile").c_str(), &info);
       std::ofstream(f / "out/.joined.ppt.lock")
           << ".joined.ppt.previous-usrfile\n"
           << ".joined.ppt.previous-usrfile\t" << info.st_dev << "\t" << info.st_ino + 1 << "\n";
       fs::remove(f / "out/joined.ppt");
     },
     false},
};

class LockFiles : public UsersFiles, public testing::WithParamInterface<LockCase> {};

TEST_P(LockFiles, AreNeverWrittenThrough) {
  const LockCase& c = GetParam();
  c.place(folder);
  const auto before = snapshot(folder);
  const JoinRun run = join({}, {alpha, beta});
  // A small join: memory is the program's own, whatever the lock's size.
  EXPECT_LT(run.peakKilobytes, (kSanitized ? 400 : 100) * 1024);
  if (c.refused) {
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find(".joined.ppt.lock"), std::string::npos) << run.errors;
    EXPECT_EQ(snapshot(folder), before) << run.errors;
    return;
  }
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(testsupport::slideCount((out() / "joined.ppt").string()), 3);
  auto after = snapshot(folder);
  EXPECT_EQ(after["out/.joined.ppt.previous-usrfile"], before.at("out/.joined.ppt.previous-usrfile"));
  EXPECT_EQ(after["precious.txt"], before.at("precious.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LockFiles, testing::ValuesIn(kLockCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The output folder moved while a file is being joined (LibreOffice, a
// stand-in here, takes its time with the second file): the join ends after
// it with one report, leaves nothing under a hidden name, and the old output
// is back in the folder where it now is.
struct MoveCase {
  const char* name;
  std::function<void(const fs::path& folder)> move;
  const char* newPlace;  // where the folder is after the move ("" when gone)
};

const MoveCase kMoveCases[] = {
    {"Renamed", [](const fs::path& f) { fs::rename(f / "out", f / "moved"); }, "moved"},
    {"ReplacedByALink",
     [](const fs::path& f) {
       fs::rename(f / "out", f / "moved");
       fs::create_directory(f / "elsewhere");
       fs::create_directory_symlink(f / "elsewhere", f / "out");
     },
     "moved"},
    {"Deleted", [](const fs::path& f) { fs::remove_all(f / "out"); }, ""},
};

class MovedFolder : public UsersFiles, public testing::WithParamInterface<MoveCase> {};

TEST_P(MovedFolder, EndsTheJoinWithOneReportAndTheOldOutputBack) {
  const MoveCase& c = GetParam();
  const fs::path go = folder / "go";
  const std::string office = testsupport::waitingOffice(folder, go, beta);
  const fs::path slow = folder / "slow.ppt";
  std::ofstream(slow, std::ios::binary) << testsupport::legacyFileHead();
  const std::string gamma = deck("Gamma", 1);
  const testsupport::StartedJoin started = testsupport::startJoin(
      {"--out", out().string(), alpha, slow.string(), gamma}, office, {}, {"TMPDIR=" + folder.string()});
  ASSERT_GT(started.pid, 0);
  const bool converting = testsupport::eventually(
      [&] { return testsupport::errorsSoFar(started).find("slow.ppt") != std::string::npos; },
      std::chrono::seconds(300));
  c.move(folder);
  std::ofstream(go).flush();
  const JoinRun run = testsupport::finishJoin(started);
  ASSERT_TRUE(converting) << run.errors;

  EXPECT_EQ(run.status, 1) << run.errors;
  std::size_t reports = 0;
  for (auto at = run.errors.find("was moved"); at != std::string::npos;
       at = run.errors.find("was moved", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << run.errors;
  EXPECT_EQ(run.errors.find("Processing: Gamma.pptx"), std::string::npos) << run.errors;
  if (std::string(c.newPlace).empty()) {
    EXPECT_FALSE(fs::exists(folder / "out"));
    return;
  }
  std::map<std::string, std::string> expected = {{"joined.ppt", "file (1 names) the user's old output"}};
  EXPECT_EQ(snapshot(folder / c.newPlace), expected);
  if (fs::is_symlink(folder / "out")) {
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MovedFolder, testing::ValuesIn(kMoveCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld

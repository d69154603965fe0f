// The two file-system operations the join's folder lock and set-aside copy
// stand on, over the real file system: a move that never replaces, and a lock
// that one holder at a time has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "join/OutputFolderLock.h"
#include "join/OutputSetAside.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/support/TempFolder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;
using testsupport::readAll;

// What is at path itself: a link's target, a folder, or a file's content.
std::string describe(const fs::path& path) {
  const auto status = fs::symlink_status(path);
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
  if (fs::is_directory(status)) return "folder";
  return "file holding " + readAll(path);
}

struct TakenNameCase {
  const char* name;
  void (*make)(const fs::path& target);
};

class MoveToFreeName : public ::testing::TestWithParam<TakenNameCase> {
 protected:
  testsupport::TempFolder temp{"deckweld-move"};
  PosixFileSystem files;
};

TEST_P(MoveToFreeName, NeverReplacesWhatHasTheName) {
  const fs::path from = temp.path() / "joined.ppt";
  const fs::path to = temp.path() / ".previous.joined.ppt";
  std::ofstream(from) << "old";
  GetParam().make(to);
  const std::string before = describe(to);

  EXPECT_FALSE(files.moveToFreeName(from.string(), to.string()));
  EXPECT_EQ(readAll(from), "old");
  EXPECT_EQ(describe(to), before);
}

INSTANTIATE_TEST_SUITE_P(
    Taken, MoveToFreeName,
    ::testing::Values(TakenNameCase{"File", [](const fs::path& to) { std::ofstream(to) << "mine"; }},
                      TakenNameCase{"LinkToNothing",
                                    [](const fs::path& to) { fs::create_symlink("gone", to); }},
                      TakenNameCase{"Folder", [](const fs::path& to) { fs::create_directory(to); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MoveToAFreeName, MovesAFileOrALinkItself) {
  testsupport::TempFolder temp{"deckweld-move"};
  PosixFileSystem files;
  std::ofstream(temp.file("joined.ppt")) << "old";
  ASSERT_TRUE(files.moveToFreeName(temp.file("joined.ppt"), temp.file(".copy")));
  EXPECT_FALSE(fs::exists(temp.file("joined.ppt")));
  EXPECT_EQ(readAll(temp.file(".copy")), "old");

  fs::create_symlink(".copy", temp.file("link"));
  ASSERT_TRUE(files.moveToFreeName(temp.file("link"), temp.file("moved")));
  EXPECT_TRUE(fs::is_symlink(temp.file("moved")));
  EXPECT_EQ(readAll(temp.file(".copy")), "old");
}

TEST(FolderLock, OneHolderAtATimeAndTheRecordOutlivesOnlyAHolderThatLeftOne) {
  testsupport::TempFolder temp{"deckweld-lock"};
  PosixFileSystem files;
  const std::string output = temp.file("joined.ppt");
  const fs::path lockFile = temp.path() / kLockFileName;
  {
    OutputFolderLock first(files, output);
    ASSERT_TRUE(first.held());
    EXPECT_TRUE(first.leftByEarlierJoin().empty());
    // Another opening, in this process as in any other, finds it held.
    OutputFolderLock second(files, output);
    EXPECT_TRUE(second.heldElsewhere());
    EXPECT_FALSE(second.held());
    first.record({{".joined.ppt.previous-a", 1, 2}, {".joined.ppt.previous-b", 3, 4}});
  }
  // A holder that left a record keeps the file, for the next one to read.
  ASSERT_TRUE(fs::exists(lockFile));
  {
    OutputFolderLock next(files, output);
    ASSERT_TRUE(next.held());
    EXPECT_EQ(next.leftByEarlierJoin(), (std::vector<RecordedCopy>{{".joined.ppt.previous-a", 1, 2},
                                                                   {".joined.ppt.previous-b", 3, 4}}));
    next.record({});
  }
  EXPECT_FALSE(fs::exists(lockFile));
}

TEST(FolderLock, ARemovedFileIsNotTakenForTheOneNowUnderTheName) {
  testsupport::TempFolder temp{"deckweld-lock"};
  PosixFileSystem files;
  const std::string path = (temp.path() / kLockFileName).string();
  LockAttempt held = files.lockFile(path);
  ASSERT_TRUE(held.lock);
  // The name now leads to a new file: removing "the lock file" leaves it.
  fs::remove(path);
  std::ofstream(path) << "someone else's";
  held.lock->removeFile();
  EXPECT_EQ(readAll(path), "someone else's");
  // And the new file under the name is free to lock while the old is held.
  LockAttempt other = files.lockFile(path);
  EXPECT_TRUE(other.lock);
}

// An output of another name (deckweld-join --name) has its lock and its
// set-aside copy under that name, and claims no file of joined.ppt's: two
// joins writing different names into one folder share nothing.
TEST(OutputOfAnotherName, HasItsLockAndCopyUnderItsName) {
  testsupport::TempFolder temp{"deckweld-named"};
  PosixFileSystem files;
  const std::string output = (temp.path() / "week.pptx").string();
  std::ofstream(output) << "old";
  OutputFolderLock lock(files, output);
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(fs::exists(temp.path() / ".week.pptx.lock"));
  OutputFolderLock other(files, (temp.path() / "joined.ppt").string());
  EXPECT_TRUE(other.held()) << "joined.ppt's lock is another file";

  OutputSetAside previous(files, output, &lock);
  previous.setAside();
  EXPECT_EQ(fs::path(previous.setAsidePath()).filename().string().rfind(".week.pptx.previous-", 0), 0u)
      << previous.setAsidePath();
  EXPECT_EQ(readAll(previous.setAsidePath()), "old");
  EXPECT_TRUE(previous.belongsToOutput((temp.path() / ".week.pptx.lock").string()));
  EXPECT_TRUE(previous.belongsToOutput(previous.setAsidePath()));
  EXPECT_FALSE(previous.belongsToOutput((temp.path() / ".joined.ppt.lock").string()));
  EXPECT_FALSE(previous.belongsToOutput((temp.path() / ".joined.ppt.previous-0123456789").string()));
  previous.putBack();
  EXPECT_EQ(readAll(output), "old");
}

}  // namespace
}  // namespace deckweld

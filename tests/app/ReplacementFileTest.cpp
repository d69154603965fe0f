// The one way files are written: beside the target and renamed over it, only
// ever over nothing or a regular file of its own, with a name of any legal
// length; what it refuses is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/Failure.h"
#include "platform/ReplacementFile.h"
#include "tests/support/TempFolder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;
using testsupport::readAll;

std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct TargetCase {
  const char* name;
  std::function<fs::path(const fs::path& folder)> make;  // the target
  bool replaced;
};

const TargetCase kTargets[] = {
    {"Nothing", [](const fs::path& f) { return f / "new.json"; }, true},
    {"RegularFile",
     [](const fs::path& f) {
       std::ofstream(f / "old.json") << "old";
       return f / "old.json";
     },
     true},
    {"NameOf255Bytes", [](const fs::path& f) { return f / std::string(255, 'n'); }, true},
    {"Symlink",
     [](const fs::path& f) {
       std::ofstream(f / "kept") << "kept";
       fs::create_symlink(f / "kept", f / "link");
       return f / "link";
     },
     false},
    {"HardLink",
     [](const fs::path& f) {
       std::ofstream(f / "kept") << "kept";
       fs::create_hard_link(f / "kept", f / "second");
       return f / "second";
     },
     false},
    {"Folder",
     [](const fs::path& f) {
       fs::create_directory(f / "folder");
       return f / "folder";
     },
     false},
    {"Fifo",
     [](const fs::path& f) {
       ::mkfifo((f / "pipe").c_str(), 0600);
       return f / "pipe";
     },
     false},
};

class ReplacingATarget : public testing::TestWithParam<TargetCase> {
 protected:
  testsupport::TempFolder temp{"deckweld-replace"};
};

TEST_P(ReplacingATarget, WritesWholeOrLeavesItAsItWas) {
  const fs::path target = GetParam().make(temp.path());
  const std::size_t entries = entriesIn(temp.path());
  const auto before = fs::symlink_status(target).type();
  if (GetParam().replaced) {
    replaceFile(target.string(), "new", true);
    EXPECT_EQ(readAll(target), "new");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(entriesIn(temp.path()), before == fs::file_type::not_found ? entries + 1 : entries);
    return;
  }
  EXPECT_THROW(replaceFile(target.string(), "new", true), Failure);
  EXPECT_EQ(fs::symlink_status(target).type(), before);
  EXPECT_EQ(entriesIn(temp.path()), entries);
  if (fs::exists(temp.path() / "kept")) {
    EXPECT_EQ(readAll(temp.path() / "kept"), "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacingATarget, testing::ValuesIn(kTargets),
                         [](const auto& param) { return std::string(param.param.name); });

// A target that becomes a link while the new file is written is not
// replaced through it, and no new file is left.
TEST(ReplacementFile, ATargetThatTurnsIntoALinkMeanwhileIsLeftAlone) {
  testsupport::TempFolder temp{"deckweld-replace"};
  const fs::path target = temp.path() / "report.json";
  std::ofstream(temp.path() / "precious") << "precious";
  {
    ReplacementFile file(target.string());
    file.write("new");
    fs::create_symlink(temp.path() / "precious", target);
    EXPECT_THROW(file.commit(false), Failure);
  }
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(readAll(temp.path() / "precious"), "precious");
  EXPECT_EQ(entriesIn(temp.path()), 2u);
}

// Written into the folder that was there when it began, wherever that folder
// has gone since; never into one that took its name.
TEST(ReplacementFile, StaysWithItsFolderWhenTheFolderIsMoved) {
  testsupport::TempFolder temp{"deckweld-replace"};
  fs::create_directory(temp.path() / "out");
  {
    ReplacementFile file((temp.path() / "out" / "joined.ppt").string());
    file.write("new");
    fs::rename(temp.path() / "out", temp.path() / "moved");
    fs::create_directory(temp.path() / "out");
    file.commit(false);
  }
  EXPECT_EQ(readAll(temp.path() / "moved" / "joined.ppt"), "new");
  EXPECT_TRUE(fs::is_empty(temp.path() / "out"));
}

}  // namespace
}  // namespace deckweld

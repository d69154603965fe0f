// The POSIX file system against real temporary folders: the attribute word,
// the wildcard listing, the no-access open and the two deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "TempTree.h"
#include "platform/Failure.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/WildcardMatch.h"

namespace deckweld::test {
namespace {

long failureNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  TempTree tree;
  PosixFileSystem files;
};

struct AttributeCase {
  const char* name;
  int expected;
};

class PosixAttributeTest : public PosixFileSystemTest, public ::testing::WithParamInterface<AttributeCase> {
 protected:
  void SetUp() override {
    tree.folder("folder");
    tree.folder(".dotfolder");
    tree.file("file.ppt");
    tree.file(".dotfile");
    tree.file(".readonlydot");
    tree.readOnly(".readonlydot");
    tree.file("readonly.ppt");
    tree.readOnly("readonly.ppt");
    tree.folder("lockedfolder");
    tree.readOnly("lockedfolder");
    tree.link("folderlink", "folder");
    tree.link("filelink", "file.ppt");
    tree.link(".hiddenlink", "file.ppt");
    tree.link("dangling", "nothing-here");
  }
};

TEST_P(PosixAttributeTest, WordFollowsTheRules) {
  EXPECT_EQ(files.attributes(tree.path(GetParam().name)), GetParam().expected) << GetParam().name;
}

TEST_P(PosixAttributeTest, ScanQueryAgreesWithTheTwoQuestionsItReplaces) {
  for (const std::string& path : {tree.path(GetParam().name), tree.path(GetParam().name) + "/"}) {
    const std::optional<int> expected =
        files.canOpenFile(path) ? std::optional<int>(files.attributes(path)) : std::nullopt;
    EXPECT_EQ(files.existingFileAttributes(path), expected) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PosixAttributeTest,
    ::testing::Values(AttributeCase{"folder", 16}, AttributeCase{"folder/", 16},
                      AttributeCase{".dotfolder", 18}, AttributeCase{"lockedfolder", 17},
                      AttributeCase{"file.ppt", 32}, AttributeCase{".dotfile", 34},
                      AttributeCase{".readonlydot", 35}, AttributeCase{"readonly.ppt", 33},
                      AttributeCase{"folderlink", 1040}, AttributeCase{"folderlink/", 1040},
                      AttributeCase{"filelink", 1056}, AttributeCase{".hiddenlink", 1058},
                      AttributeCase{"dangling", 1056}));

TEST_F(PosixFileSystemTest, ScanQueryFindsNothingWhereNoFileIs) {
  tree.folder("folder");
  EXPECT_EQ(files.existingFileAttributes(tree.path("missing")), std::nullopt);
  EXPECT_EQ(files.existingFileAttributes(tree.path("folder")), std::nullopt);
  EXPECT_EQ(files.existingFileAttributes(""), std::nullopt);
}

TEST_F(PosixFileSystemTest, AttributesOfNothingFailWithPathNotFound) {
  tree.file("file.ppt");
  EXPECT_EQ(failureNumberOf([&] { files.attributes(tree.path("missing")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.attributes(tree.path("file.ppt/")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.attributes(""); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.modifiedTime(tree.path("missing")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(files.attributes("/"), 16);
}

TEST_F(PosixFileSystemTest, RootFolderIsTheRootHoweverWritten) {
  EXPECT_TRUE(files.isRootFolder("/"));
  EXPECT_TRUE(files.isRootFolder("//"));
  EXPECT_FALSE(files.isRootFolder(tree.root()));
  EXPECT_FALSE(files.isRootFolder(tree.root() + "/"));
}

TEST_F(PosixFileSystemTest, SubFoldersAreFoldersAndLinksToFoldersInListingOrder) {
  for (const char* name : {"c", "a", "b", ".hidden"}) tree.folder(name);
  tree.file("file");
  tree.link("tofolder", "a");
  tree.link("tofile", "file");
  tree.link("dangling", "nowhere");
  std::vector<std::string> expected;
  for (const auto& name : tree.listingOrder("")) {
    if (name != "file" && name != "tofile" && name != "dangling") expected.push_back(name);
  }
  EXPECT_EQ(files.subFolderNames(tree.root()), expected);
  EXPECT_EQ(files.subFolderNames(tree.root() + "/"), expected);
}

TEST_F(PosixFileSystemTest, SubFoldersOfSomethingUnreadableFail) {
  tree.file("file");
  EXPECT_EQ(failureNumberOf([&] { files.subFolderNames(tree.path("missing")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.subFolderNames(tree.path("file")); }), ErrorNumber::PathNotFound);
}

struct PatternCase {
  const char* pattern;
  std::set<std::string> expected;
};

class PosixListingTest : public PosixFileSystemTest, public ::testing::WithParamInterface<PatternCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"a.ppt", "B.PPT", "c.pptx", "d.pptm", "e.pp", "f.txt", "noext", ".hidden.ppt",
                             "g.ppt.bak", "h..ppt", "i.pot", "Ä.PPTX"}) {
      tree.file(name);
    }
    tree.folder("folder.ppt");
    tree.link("link.ppt", "folder.ppt");
    tree.link("filelink.ppt", "a.ppt");
  }
};

TEST_P(PosixListingTest, PatternSelectsFilesOnly) {
  const auto names = files.listFiles(tree.root(), GetParam().pattern);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), GetParam().expected) << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PosixListingTest,
    ::testing::Values(PatternCase{"*.*",
                                  {"a.ppt", "B.PPT", "c.pptx", "d.pptm", "e.pp", "f.txt", "noext",
                                   ".hidden.ppt", "g.ppt.bak", "h..ppt", "i.pot", "Ä.PPTX", "filelink.ppt"}},
                      // Three characters also find the longer extensions beginning with them.
                      PatternCase{"*.ppt",
                                  {"a.ppt", "B.PPT", "c.pptx", "d.pptm", ".hidden.ppt", "h..ppt", "Ä.PPTX",
                                   "filelink.ppt"}},
                      PatternCase{"*.PpT",
                                  {"a.ppt", "B.PPT", "c.pptx", "d.pptm", ".hidden.ppt", "h..ppt", "Ä.PPTX",
                                   "filelink.ppt"}},
                      PatternCase{"*.pptx", {"c.pptx", "Ä.PPTX"}}, PatternCase{"*.pp", {"e.pp"}},
                      PatternCase{"*.p*",
                                  {"a.ppt", "B.PPT", "c.pptx", "d.pptm", "e.pp", ".hidden.ppt", "g.ppt.bak",
                                   "h..ppt", "i.pot", "Ä.PPTX", "filelink.ppt"}},
                      PatternCase{"?.txt", {"f.txt"}}, PatternCase{"*..ppt", {"h..ppt"}},
                      PatternCase{"*.doc", {}}));

TEST_F(PosixFileSystemTest, ListingKeepsTheDirectoryOrder) {
  for (int i = 0; i < 40; ++i) tree.file("file" + std::to_string(i) + ".ppt");
  EXPECT_EQ(files.listFiles(tree.root(), "*.*"), tree.listingOrder(""));
  EXPECT_EQ(files.listFiles(tree.root() + "/", "*.ppt"), tree.listingOrder(""));
  EXPECT_TRUE(files.listFiles(tree.path("missing"), "*.*").empty());
}

TEST(WildcardTest, StarAndQuestionMarkWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  for (const auto& c :
       {Case{"*.P?t", "deck.ppt", true}, Case{"d*k.*", "DECK.pptx", true}, Case{"d?ck", "deck", true},
        Case{"d?ck", "dck", false}, Case{"*a*b*", "xxaxxbxx", true}, Case{"*a*b", "xxaxxbxx", false},
        Case{"ä?.txt", "ÄÖ.TXT", true}, Case{"*", "", true}}) {
    EXPECT_EQ(WildcardPattern(c.pattern).matches(c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST_F(PosixFileSystemTest, NoAccessOpenFindsExistingFilesOnly) {
  tree.file("file");
  tree.file("locked");
  tree.readOnly("locked");
  tree.folder("folder");
  tree.link("dangling", "nowhere");
  EXPECT_TRUE(files.canOpenFile(tree.path("file")));
  EXPECT_TRUE(files.canOpenFile(tree.path("locked")));
  EXPECT_FALSE(files.canOpenFile(tree.path("folder")));
  EXPECT_FALSE(files.canOpenFile(tree.path("file/")));
  EXPECT_FALSE(files.canOpenFile(tree.path("missing")));
  EXPECT_FALSE(files.canOpenFile(tree.path("dangling")));
  EXPECT_FALSE(files.canOpenFile(""));
}

TEST_F(PosixFileSystemTest, OrdinaryDeleteRefusesReadOnlyFilesForcedDeleteDoesNot) {
  tree.file("locked");
  tree.readOnly("locked");
  tree.file("plain");
  EXPECT_EQ(failureNumberOf([&] { files.deleteFile(tree.path("locked")); }), ErrorNumber::PermissionDenied);
  EXPECT_TRUE(files.canOpenFile(tree.path("locked")));
  files.forceDeleteFile(tree.path("locked"));
  EXPECT_FALSE(files.canOpenFile(tree.path("locked")));
  files.deleteFile(tree.path("plain"));
  EXPECT_FALSE(files.canOpenFile(tree.path("plain")));
  EXPECT_EQ(failureNumberOf([&] { files.deleteFile(tree.path("plain")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.forceDeleteFile(tree.path("plain")); }), ErrorNumber::PathNotFound);
}

TEST_F(PosixFileSystemTest, ProgramAndDesktopFoldersAreExistingFoldersWithoutTrailingSeparator) {
  const std::string program = files.programFolder();
  EXPECT_EQ(program, std::filesystem::canonical("/proc/self/exe").parent_path().string());
  const std::string desktop = files.desktopFolder();
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(desktop.back(), '/');
  EXPECT_EQ(files.attributes(desktop) & 16, 16);
}

}  // namespace
}  // namespace deckweld::test

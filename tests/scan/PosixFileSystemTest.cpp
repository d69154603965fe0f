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
#include "platform/posix/NameOrder.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/WildcardMatch.h"

namespace deckweld::test {
namespace {

// Runs the action and returns the error number of the Failure it throws, or 0 when it returns
// normally. Exceptions of any other type pass on to the test.
long failureNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

// gtest builds a new fixture for each test, so each test starts with an empty TempTree of its own
// and a fresh PosixFileSystem.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  TempTree tree;
  PosixFileSystem files;
};

struct AttributeCase {
  const char* name;
  int expected;
};

// SetUp builds the same tree for every parameter. Each case then reads one entry from a tree that
// has folders, files, dot-names, read-only entries and links of every kind.
class PosixAttributeTest : public PosixFileSystemTest, public ::testing::WithParamInterface<AttributeCase> {
 protected:
  void SetUp() override {
    tree.folder("folder");
    tree.folder(".dotfolder");
    tree.file("file.ppt");
    tree.file(".dotfile");
    tree.file(".readonlydot");
    // readOnly changes the mode of an existing path, so it must come after the entry is created.
    tree.readOnly(".readonlydot");
    tree.file("readonly.ppt");
    tree.readOnly("readonly.ppt");
    tree.folder("lockedfolder");
    tree.readOnly("lockedfolder");
    tree.link("folderlink", "folder");
    tree.link("filelink", "file.ppt");
    tree.link(".hiddenlink", "file.ppt");
    // The target name is never created, so this link dangles.
    tree.link("dangling", "nothing-here");
  }
};

TEST_P(PosixAttributeTest, WordFollowsTheRules) {
  // The name is streamed into the failure message so a failing case can be identified among the
  // parameters.
  EXPECT_EQ(files.attributes(tree.path(GetParam().name)), GetParam().expected) << GetParam().name;
}

TEST_P(PosixAttributeTest, ScanQueryAgreesWithTheTwoQuestionsItReplaces) {
  // existingFileAttributes has to agree with the pair of calls it replaces. It gives the attribute
  // word when canOpenFile says yes and nothing otherwise. Each name is checked with and without a
  // trailing "/". For "folder" or "file.ppt/", both sides give nullopt.
  for (const std::string& path : {tree.path(GetParam().name), tree.path(GetParam().name) + "/"}) {
    const std::optional<int> expected =
        files.canOpenFile(path) ? std::optional<int>(files.attributes(path)) : std::nullopt;
    EXPECT_EQ(files.existingFileAttributes(path), expected) << path;
  }
}

// The expected words follow a pattern. A folder gives 16 and a file 32. A leading dot adds 2
// (".dotfile" 34), and read-only adds 1 ("readonly.ppt" 33, "lockedfolder" 17). A link adds 1024
// to its target's word ("filelink" 1056, ".hiddenlink" 1058). "dangling" gives 1056, the same as a
// link to a file. A trailing "/" on a folder or a folder link leaves the word unchanged.
INSTANTIATE_TEST_SUITE_P(
    Paths, PosixAttributeTest,
    ::testing::Values(AttributeCase{"folder", 16}, AttributeCase{"folder/", 16},
                      AttributeCase{".dotfolder", 18}, AttributeCase{"lockedfolder", 17},
                      AttributeCase{"file.ppt", 32}, AttributeCase{".dotfile", 34},
                      AttributeCase{".readonlydot", 35}, AttributeCase{"readonly.ppt", 33},
                      AttributeCase{"folderlink", 1040}, AttributeCase{"folderlink/", 1040},
                      AttributeCase{"filelink", 1056}, AttributeCase{".hiddenlink", 1058},
                      AttributeCase{"dangling", 1056}));

// This query returns nullopt instead of throwing for a missing name, for a folder, and for the
// empty path.
TEST_F(PosixFileSystemTest, ScanQueryFindsNothingWhereNoFileIs) {
  tree.folder("folder");
  EXPECT_EQ(files.existingFileAttributes(tree.path("missing")), std::nullopt);
  EXPECT_EQ(files.existingFileAttributes(tree.path("folder")), std::nullopt);
  EXPECT_EQ(files.existingFileAttributes(""), std::nullopt);
}

// attributes and modifiedTime throw PathNotFound for these cases instead of returning. A "/" after
// a plain file counts as not found, while "/" itself reads as a folder word.
TEST_F(PosixFileSystemTest, AttributesOfNothingFailWithPathNotFound) {
  tree.file("file.ppt");
  EXPECT_EQ(failureNumberOf([&] { files.attributes(tree.path("missing")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.attributes(tree.path("file.ppt/")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.attributes(""); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.modifiedTime(tree.path("missing")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(files.attributes("/"), 16);
}

// Doubled separators still name the root. The temporary root, with or without a trailing "/", does
// not.
TEST_F(PosixFileSystemTest, RootFolderIsTheRootHoweverWritten) {
  EXPECT_TRUE(files.isRootFolder("/"));
  EXPECT_TRUE(files.isRootFolder("//"));
  EXPECT_FALSE(files.isRootFolder(tree.root()));
  EXPECT_FALSE(files.isRootFolder(tree.root() + "/"));
}

// The expected list is tree.listingOrder, which uses the same name order as the implementation,
// minus the entries that are neither folders nor links to folders. Those are the plain file, the
// link to it and the dangling link. ".hidden" and "tofolder" stay in.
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
  // Adding a trailing "/" to the folder path must give the same list.
  EXPECT_EQ(files.subFolderNames(tree.root() + "/"), expected);
}

// A missing path and a plain file both fail with PathNotFound, rather than giving an empty list.
TEST_F(PosixFileSystemTest, SubFoldersOfSomethingUnreadableFail) {
  tree.file("file");
  EXPECT_EQ(failureNumberOf([&] { files.subFolderNames(tree.path("missing")); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(failureNumberOf([&] { files.subFolderNames(tree.path("file")); }), ErrorNumber::PathNotFound);
}

struct PatternCase {
  const char* pattern;
  std::set<std::string> expected;
};

// The names cover letter-case variants, longer extensions, a short one, no extension, a leading
// dot, a double dot and a non-ASCII capital. There is also a folder and a link to it named like
// ".ppt" files, which must never be listed, and a link to a file, which must be.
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
  // The result is compared as a set because order is tested separately below.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), GetParam().expected) << GetParam().pattern;
}

// In every case below, "folder.ppt" and "link.ppt" are left out, even where the pattern matches
// their names. "*.*" also takes "noext", which has no dot at all.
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

// Files and folders are created in a scrambled order, but the listing must come back in name
// order. Digits come before letters, and "A.ppt" comes before "a.ppt": names equal apart from case
// put upper case first. Folders keep the same order under their "dir-" prefix.
TEST_F(PosixFileSystemTest, ListingsComeInNameOrderWhateverOrderTheFilesWereMadeIn) {
  const std::vector<std::string> made{"04.pptx", "b.ppt",   "02.pptx", "05.PPTX",
                                      "A.ppt",   "01.pptx", "03.Pptx", "a.ppt"};
  for (const auto& name : made) tree.file(name);
  for (const auto& name : made) tree.folder("dir-" + name);
  const std::vector<std::string> expected{"01.pptx", "02.pptx", "03.Pptx", "04.pptx",
                                          "05.PPTX", "A.ppt",   "a.ppt",   "b.ppt"};
  EXPECT_EQ(files.listFiles(tree.root(), "*.*"), expected);
  // "*.ppt" selects all eight names here because a three-character extension also picks up
  // ".pptx", so the same expected list applies.
  EXPECT_EQ(files.listFiles(tree.root() + "/", "*.ppt"), expected);
  std::vector<std::string> folders;
  for (const auto& name : expected) folders.push_back("dir-" + name);
  EXPECT_EQ(files.subFolderNames(tree.root()), folders);
  // Listing a missing folder gives an empty list, not a failure.
  EXPECT_TRUE(files.listFiles(tree.path("missing"), "*.*").empty());
}

struct NameOrderCase {
  const char* first;
  const char* second;
};

// Each pair is checked both ways, so the order must be strict: the two names are neither tied nor
// reversed.
class NameOrderTest : public ::testing::TestWithParam<NameOrderCase> {};

TEST_P(NameOrderTest, FirstComesBeforeSecondAndNotTheOtherWay) {
  EXPECT_TRUE(comesBeforeInListing(GetParam().first, GetParam().second));
  EXPECT_FALSE(comesBeforeInListing(GetParam().second, GetParam().first));
}

// Digits order "01" before "02". "apple" comes before "Banana" because case is set aside at first.
// A name comes before any longer name it starts, as "a.ppt" before "a.ppt.bak".
INSTANTIATE_TEST_SUITE_P(
    Names, NameOrderTest,
    ::testing::Values(NameOrderCase{"01 intro.pptx", "02 Body.pptx"},
                      NameOrderCase{"apple.ppt", "Banana.ppt"},
                      // Equal but for case: the exact names decide, upper case first.
                      NameOrderCase{"Deck.ppt", "deck.ppt"},
                      // Upper-cased, "_" (0x5F) follows the letters, as it does on the
                      // file system whose order this is; compared as written it would not.
                      NameOrderCase{"b.ppt", "_.ppt"},
                      // Beyond ASCII: é upper-cases to É, which follows Z.
                      NameOrderCase{"zeta.ppt", "\xc3\xa9t\xc3\xa9.ppt"},
                      NameOrderCase{"\xc3\x89T\xc3\x89.ppt", "\xc3\xa9t\xc3\xa9.ppt"},
                      // ß has no one-character upper case: it stays itself and
                      // does not become "SS".
                      NameOrderCase{"st.ppt", "s\xc3\x9f.ppt"}, NameOrderCase{"a.ppt", "a.ppt.bak"}));

// "?" takes exactly one character, so "d?ck" misses "dck". "*" takes any run, the empty one
// included, so "*" matches "". The whole name must be used up, so "*a*b" fails when characters
// follow the last "b". Letter case is ignored, non-ASCII letters included.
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

// A read-only file still opens. Folders, a file path with a trailing "/", a missing name, a
// dangling link and the empty path do not.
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

// The steps depend on their order. After the refused delete the file is still there. The forced
// delete then removes it. Once "plain" is gone, a second delete of either kind fails with
// PathNotFound.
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
  // programFolder is compared with the folder of the resolved /proc/self/exe, which exists only on
  // Linux.
  EXPECT_EQ(program, std::filesystem::canonical("/proc/self/exe").parent_path().string());
  const std::string desktop = files.desktopFolder();
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(desktop.back(), '/');
  // The desktop must exist as a folder, which the test checks by requiring the 16 bit that folders
  // carry in the table above.
  EXPECT_EQ(files.attributes(desktop) & 16, 16);
}

}  // namespace
}  // namespace deckweld::test

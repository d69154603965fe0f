// The folder walk, the file listing and the name screen: on a scripted file
// system for exact orders, attribute words and unreadable folders, and on real
// temporary trees for what the POSIX file system gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FakeDialogs.h"
#include "FakeWindow.h"
#include "ScriptedFileSystem.h"
#include "TempTree.h"
#include "core/Locations.h"
#include "platform/FileSystem.h"
#include "platform/posix/PosixFileSystem.h"
#include "scan/FileEnumeration.h"

namespace deckweld::test {
namespace {

using Folders = std::vector<std::string>;

class ScriptedWalkTest : public ::testing::Test {
 protected:
  // The seed list is taken by value, GetSubDirectories2016 appends to it in place, and the grown
  // list is returned, so each call starts from its own seeds.
  Folders walk(Folders folders, bool recurse = true) {
    GetSubDirectories2016(files, window, dialogs, folders, recurse);
    return folders;
  }
  // /r with b (b2, b1), a (a1 (deep)), c, in that listing order.
  void buildSampleTree() {
    // Adding b before a is what puts /r/b/ ahead of /r/a/ in the results. file.ppt checks that
    // files never appear among the folders.
    files.addFolder("/r");
    for (const char* path : {"/r/b", "/r/a", "/r/c", "/r/b/b2", "/r/b/b1", "/r/a/a1", "/r/a/a1/deep"}) {
      files.addFolder(path);
    }
    files.addFile("/r/file.ppt");
  }

  ScriptedFileSystem files;
  FakeDialogs dialogs;
  FakeWindow window;
};

// The seed stays first. Level one follows in /r's listing order, then level two grouped by parent,
// b's children before a's. There is at least one pump for each of the eight folders.
TEST_F(ScriptedWalkTest, BreadthFirstGroupedByParentInListingOrder) {
  buildSampleTree();
  EXPECT_EQ(walk({"/r/"}),
            (Folders{"/r/", "/r/b/", "/r/a/", "/r/c/", "/r/b/b2/", "/r/b/b1/", "/r/a/a1/", "/r/a/a1/deep/"}));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_GE(window.pumps, 8);
}

// With recursion off, only the seed's direct folders are added, and b2, b1 and a1 are never
// reached.
TEST_F(ScriptedWalkTest, WithoutRecursionOneLevel) {
  buildSampleTree();
  EXPECT_EQ(walk({"/r/"}, false), (Folders{"/r/", "/r/b/", "/r/a/", "/r/c/"}));
}

// A seed with no folders below it, or one that does not exist, stays alone in the result and
// raises no message.
TEST_F(ScriptedWalkTest, SeedsWithNothingBelowOrNothingThereStayAlone) {
  files.addFolder("/empty");
  EXPECT_EQ(walk({"/empty/"}), Folders{"/empty/"});
  EXPECT_EQ(walk({"/missing/"}), Folders{"/missing/"});
  EXPECT_TRUE(dialogs.messages.empty());
}

// Several seeds are walked together level by level: both seeds first, then /s/x/ and /r's first
// level, then the deeper levels. The trees are not walked one after the other.
TEST_F(ScriptedWalkTest, SeveralSeedsGiveTheirTreesLevelByLevel) {
  buildSampleTree();
  files.addFolder("/s");
  files.addFolder("/s/x");
  EXPECT_EQ(walk({"/s/", "/r/"}, true), (Folders{"/s/", "/r/", "/s/x/", "/r/b/", "/r/a/", "/r/c/", "/r/b/b2/",
                                                 "/r/b/b1/", "/r/a/a1/", "/r/a/a1/deep/"}));
}

struct AttributeCase {
  int attributes;
  bool walked;  // listed and entered
};

class WalkAttributeTest : public ScriptedWalkTest, public ::testing::WithParamInterface<AttributeCase> {};

// Only the values 22 and 1046 keep /r/x, and with it /r/x/y, out of the result. When x is walked,
// y comes after z because it is a level deeper.
TEST_P(WalkAttributeTest, OnlyExactlyHiddenSystemFoldersAreLeftOut) {
  files.addFolder("/r");
  files.addFolder("/r/x", GetParam().attributes);
  files.addFolder("/r/x/y");
  files.addFolder("/r/z");
  const Folders expected =
      GetParam().walked ? Folders{"/r/", "/r/x/", "/r/z/", "/r/x/y/"} : Folders{"/r/", "/r/z/"};
  EXPECT_EQ(walk({"/r/"}), expected) << GetParam().attributes;
}

INSTANTIATE_TEST_SUITE_P(Words, WalkAttributeTest,
                         ::testing::Values(AttributeCase{22, false}, AttributeCase{1046, false},
                                           AttributeCase{54, true}, AttributeCase{23, true},
                                           AttributeCase{18, true}, AttributeCase{17, true},
                                           AttributeCase{1040, true}, AttributeCase{16, true}));

// The seed is entered whatever its own attributes. "//" is kept as given, so its children come out
// as "//x/". The child /sys, marked 22, is still left out.
TEST_F(ScriptedWalkTest, RootIsSearchedWhateverItsAttributesAndKeepsTheDoubledSeparator) {
  files.setAttributes("/", 22);
  files.addFolder("/x");
  files.addFolder("/x/y");
  files.addFolder("/sys", 22);
  EXPECT_EQ(walk({"//"}), (Folders{"//", "//x/", "//x/y/"}));
}

struct UnreadableCase {
  long number;
};

// The parameter is the error number that the scripted listing of subfolders raises.
class WalkUnreadableTest : public ScriptedWalkTest, public ::testing::WithParamInterface<long> {};

// With these numbers, the folder that cannot be listed is dropped from the result along with
// everything below it, and nothing is reported.
TEST_P(WalkUnreadableTest, UnreadableFolderIsDroppedSilentlyWithItsTree) {
  buildSampleTree();
  files.failSubFolders("/r/a", GetParam());
  EXPECT_EQ(walk({"/r/"}), (Folders{"/r/", "/r/b/", "/r/c/", "/r/b/b2/", "/r/b/b1/"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

// The same rule applies to the seed itself, so the result ends empty.
TEST_P(WalkUnreadableTest, UnreadableSeedLeavesNothing) {
  buildSampleTree();
  files.failSubFolders("/r", GetParam());
  EXPECT_EQ(walk({"/r/"}), Folders{});
  EXPECT_TRUE(dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Numbers, WalkUnreadableTest, ::testing::Values(70L, 76L));

// With error 75, /r/a/ stays in the result but none of its children are added. One Application
// Error report names the walk location and step 118.
TEST_F(ScriptedWalkTest, OtherReadFailureIsReportedAndTheFolderStays) {
  buildSampleTree();
  files.failSubFolders("/r/a", 75);
  EXPECT_EQ(walk({"/r/"}), (Folders{"/r/", "/r/b/", "/r/a/", "/r/c/", "/r/b/b2/", "/r/b/b1/"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].text.find(std::string(location::SubDirectoryWalk) + "at line 118"),
            std::string::npos)
      << dialogs.messages[0].text;
  EXPECT_EQ(dialogs.messages[0].caption, "Application Error");
}

// ".", ".." and names containing '?' are skipped. A 259-character name is kept, while a
// 260-character one is skipped.
TEST_F(ScriptedWalkTest, NamesTheWalkCannotUseAreSkipped) {
  files.addFolder("/r");
  const std::string longest(259, 'n');
  const std::string tooLong(260, 'n');
  for (const std::string& name :
       {std::string("."), std::string(".."), std::string("why?"), longest, tooLong, std::string("ok")}) {
    files.addFolder("/r/" + name);
  }
  EXPECT_EQ(walk({"/r/"}), (Folders{"/r/", "/r/" + longest + "/", "/r/ok/"}));
}

// The folder whose path, with its trailing separator, reaches 260 characters is listed but not
// entered, so hidden-by-length never appears. The 259-character path is entered and yields z.
TEST_F(ScriptedWalkTest, FoldersWhosePathReaches260AreListedButNotSearched) {
  const std::string level1 = "/r/" + std::string(200, 'a');  // "/r/" + 200 + "/" = 204 characters
  files.addFolder("/r");
  files.addFolder(level1);
  const std::string reaches = level1 + "/" + std::string(55, 'b');  // 204 + 55 + "/" = 260
  const std::string below = level1 + "/" + std::string(54, 'c');    // 259
  files.addFolder(reaches);
  files.addFolder(reaches + "/hidden-by-length");
  files.addFolder(below);
  files.addFolder(below + "/z");
  // The length is asserted first, so the walk check below fails only for the reason under test.
  ASSERT_EQ(characterCount(reaches + "/"), 260u);
  EXPECT_EQ(walk({"/r/"}), (Folders{"/r/", level1 + "/", reaches + "/", below + "/", below + "/z/"}));
  // The seed itself is held to the same limit.
  EXPECT_EQ(walk({reaches + "/"}), Folders{reaches + "/"});
}

// A chain of 60 folders below the seed gives 61 in all. At most 61 attribute reads means each
// folder's attributes are read no more than once, however deep it lies.
TEST_F(ScriptedWalkTest, EachFolderIsExaminedOnceHoweverDeep) {
  std::string path = "/r";
  files.addFolder(path);
  for (int depth = 0; depth < 60; ++depth) {
    path += "/d";
    files.addFolder(path);
  }
  const Folders result = walk({"/r/"});
  EXPECT_EQ(result.size(), 61u);
  EXPECT_LE(files.attributeReads, 61);
}

// Control codes, including tab, DEL and the C1 codes U+0085 and U+009F, count as unsafe, as do '?'
// and malformed UTF-8: a stray byte, a cut sequence, an overlong form or a surrogate. Empty text,
// a no-break space, accented and CJK letters and a four-byte emoji all pass.
TEST(HasUnsafeCharsTest, RefusesControlCodesQuestionMarkAndBrokenText) {
  struct Case {
    std::string name;
    bool unsafe;
  };
  for (const auto& c :
       {Case{"plain", false}, Case{"", false}, Case{"Ünïcødé 日本語", false}, Case{"tab\there", true},
        Case{"del\x7f", true}, Case{"c1 \xc2\x85", true}, Case{"c1 \xc2\x9f", true},
        Case{"nbsp \xc2\xa0", false}, Case{"why?", true}, Case{"broken \xff", true},
        Case{"cut \xe6\x97", true}, Case{"overlong \xc0\xaf", true}, Case{"surrogate \xed\xa0\x80", true},
        Case{"emoji \xf0\x9f\x98\x80", false}}) {
    EXPECT_EQ(HasUnsafeChars(c.name), c.unsafe) << c.name;
  }
}

// Real folders through the POSIX file system.
class RealWalkTest : public ::testing::Test {
 protected:
  // This is the same walk on real folders through PosixFileSystem, always with recursion on.
  Folders walk(const std::string& seed) {
    Folders folders{seed};
    GetSubDirectories2016(files, window, dialogs, folders, true);
    return folders;
  }
  TempTree tree;
  PosixFileSystem files;
  FakeDialogs dialogs;
  FakeWindow window;
};

TEST_F(RealWalkTest, OrderIsBreadthFirstGroupedByParentInListingOrder) {
  // The expected count of 13 is the root plus twelve folders. That includes .hidden and .hidden/z,
  // so dot folders are walked on the real file system.
  for (const char* path : {"p/q/r", "p/s", "t/u/v/w", "t/x", "y", ".hidden/z"}) tree.folder(path);
  tree.file("p/file.ppt");
  // The order expected: level by level, each parent's folders in its listing order.
  Folders expected{tree.root() + "/"};
  // The expected order is built level by level from each parent's real listing order, so the test
  // holds whatever order the file system lists in.
  Folders level{""};
  while (!level.empty()) {
    Folders next;
    for (const auto& parent : level) {
      for (const auto& name : tree.listingOrder(parent)) {
        const std::string relative = parent.empty() ? name : parent + "/" + name;
        if (!std::filesystem::is_directory(tree.path(relative))) continue;
        expected.push_back(tree.path(relative) + "/");
        next.push_back(relative);
      }
    }
    level = next;
  }
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(walk(tree.root() + "/"), expected);
}

// Folders with unusable names are left out together with their inner folders, while the non-Latin
// usable names are walked. Both sides are sorted because only membership is tested here.
TEST_F(RealWalkTest, UnusableNamesAreSkippedWithEverythingBelowThem) {
  const std::vector<std::string> unusable{"ctl\x01", "del\x7f", "c1\xc2\x85", "bad\xff", "q?m"};
  const std::vector<std::string> usable{"日本語", "Ünï"};
  for (const auto& name : unusable) tree.folder(name + "/inner");
  for (const auto& name : usable) tree.folder(name + "/inner");
  Folders found = walk(tree.root() + "/");
  std::sort(found.begin(), found.end());
  Folders expected{tree.root() + "/"};
  for (const auto& name : usable) {
    expected.push_back(tree.path(name) + "/");
    expected.push_back(tree.path(name) + "/inner/");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST_F(RealWalkTest, LinksBackIntoTheirOwnAncestorsAreNeitherListedNorEntered) {
  // Two loops in one folder would multiply the paths at every level until
  // they reach the length limit; the walk must end at once instead.
  tree.folder("a/b");
  // These links lead back to a or its ancestors, and none of them appears in the expected list.
  tree.link("a/up", "..");
  tree.link("a/self", ".");
  tree.link("a/b/top", "../..");
  tree.folder("elsewhere/c");
  tree.link("a/side", "../elsewhere");  // a link that leads somewhere new is walked
  Folders found = walk(tree.root() + "/");
  std::sort(found.begin(), found.end());
  // The same folder c appears twice, once under a/side and once under elsewhere, because the link
  // leads outside its own ancestors.
  Folders expected{tree.root() + "/",
                   tree.path("a") + "/",
                   tree.path("a/b") + "/",
                   tree.path("a/side") + "/",
                   tree.path("a/side/c") + "/",
                   tree.path("elsewhere") + "/",
                   tree.path("elsewhere/c") + "/"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

// Only file names are returned, dot files included. A folder named sub.ppt and a dangling link are
// not returned. A trailing separator changes nothing, and a missing or empty folder gives an empty
// list.
TEST_F(RealWalkTest, ListingWithAndWithoutTrailingSeparatorGivesFilesOnly) {
  tree.folder("f/sub.ppt");
  tree.file("f/one.ppt");
  tree.file("f/.hidden.ppt");
  tree.file("f/two.txt");
  tree.link("f/dangling.ppt", "nowhere");
  Folders expected;
  for (const auto& name : tree.listingOrder("f")) {
    if (name == "one.ppt" || name == ".hidden.ppt" || name == "two.txt") expected.push_back(name);
  }
  EXPECT_EQ(GetFileList(files, tree.path("f"), "*.*"), expected);
  EXPECT_EQ(GetFileList(files, tree.path("f") + "/", "*.*"), expected);
  EXPECT_TRUE(GetFileList(files, tree.path("missing"), "*.*").empty());
  tree.folder("empty");
  EXPECT_TRUE(GetFileList(files, tree.path("empty"), "*.*").empty());
}

// Only a regular file that is present counts. A folder, a missing path and an empty path all give
// false.
TEST_F(RealWalkTest, ExistingFileIsAFileThatIsThere) {
  tree.file("file");
  tree.folder("folder");
  EXPECT_TRUE(IsExistingFile(files, tree.path("file")));
  EXPECT_FALSE(IsExistingFile(files, tree.path("folder")));
  EXPECT_FALSE(IsExistingFile(files, tree.path("missing")));
  EXPECT_FALSE(IsExistingFile(files, ""));
}

}  // namespace
}  // namespace deckweld::test

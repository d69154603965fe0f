// Add All Files In Folder on real folder trees (and on a scripted root): the
// two questions, the remembered answers, which files are added and in what
// order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ScriptedFileSystem.h"
#include "TempTree.h"
#include "TestPlatform.h"
#include "scan/AddAll.h"

namespace deckweld::test {
namespace {

using Names = std::vector<std::string>;

// Each test gets a fresh temporary tree and a TestPlatform whose fake dialogs answer from queued
// values.
class AddAllTest : public ::testing::Test {
 protected:
  // root: a.ppt b.txt ~$a.ppt .hidden.ppt (34) .locked.ppt (35) deck.pptx
  //   sub/: c.pptx ~lock.ppt   sub/deeper/: d.ppt   other/: e.doc f.PPT
  void SetUp() override {
    // For a nested name the parent folder is made first, because the file call is given only the
    // relative path.
    for (const char* name :
         {"a.ppt", "b.txt", "~$a.ppt", ".hidden.ppt", ".locked.ppt", "deck.pptx", "sub/c.pptx",
          "sub/~lock.ppt", "sub/deeper/d.ppt", "other/e.doc", "other/f.PPT"}) {
      const std::string relative = name;
      const auto slash = relative.rfind('/');
      if (slash != std::string::npos) tree.folder(relative.substr(0, slash));
      tree.file(relative);
    }
    // The read-only file is still expected in the results. Only .hidden.ppt and names starting
    // with '~' are left out.
    tree.readOnly(".locked.ppt");
  }

  // This queues one answer for the extension prompt and one for the folder picker. An empty string
  // acts as cancelling that question.
  void answer(const std::string& extension, const std::string& folder) {
    test.dialogs.inputAnswers.push_back(extension);
    test.dialogs.folderAnswers.push_back(folder);
  }

  // The files of the tree that pass `keep`, folder by folder in the walk's
  // order, each folder's files in its listing order.
  Names expectedFiles(const std::function<bool(const std::string&)>& keep) const {
    // The expected order is built from the real listing order rather than a sort. It visits the
    // root, then sub and other in the order the root lists them, then sub/deeper last, which
    // matches the walk's level-by-level order.
    Names result;
    // Level 1 in the root's listing order decides between sub and other.
    Names level1;
    for (const auto& name : tree.listingOrder("")) {
      if (name == "sub" || name == "other") level1.push_back(name);
    }
    Names folders{""};
    folders.insert(folders.end(), level1.begin(), level1.end());
    folders.push_back("sub/deeper");
    for (const auto& folder : folders) {
      for (const auto& name : tree.listingOrder(folder)) {
        const std::string relative = folder.empty() ? name : folder + "/" + name;
        // Folders are skipped, since only files go into the list.
        if (std::filesystem::is_directory(tree.path(relative))) continue;
        // The command leaves out names starting with '~' and .hidden.ppt, so they are dropped here
        // too.
        if (name[0] == '~' || name == ".hidden.ppt" || !keep(name)) continue;
        result.push_back(tree.path(relative));
      }
    }
    return result;
  }

  TempTree tree;
  TestPlatform test;
};

// With nothing stored, the extension prompt defaults to "ppt". The folder picker starts at the
// stored LastFolder. Both answers are written back, the extension first.
TEST_F(AddAllTest, AsksForExtensionThenFolderWithTheRememberedAnswers) {
  test.settings.values["Quenlow/Deckweld/LastFolder"] = "/somewhere";
  answer("txt", tree.root());
  addAllFilesInFolder(test.platform);
  ASSERT_EQ(test.dialogs.inputRequests.size(), 1u);
  EXPECT_EQ(test.dialogs.inputRequests[0].prompt,
            "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
            "files, etc.)");
  EXPECT_EQ(test.dialogs.inputRequests[0].caption, "Deckweld");
  EXPECT_EQ(test.dialogs.inputRequests[0].defaultText, "ppt");
  ASSERT_EQ(test.dialogs.folderRequests.size(), 1u);
  EXPECT_EQ(test.dialogs.folderRequests[0],
            std::make_pair(std::string("Please select folder:"), std::string("/somewhere")));
  EXPECT_EQ(test.settings.writes, (Names{"Extension=txt", "LastFolder=" + tree.root()}));
  // The window's pointer is changed once for the scan and set back to 0 afterwards.
  EXPECT_EQ(test.window.pointerHistory, (std::vector<int>{11, 0}));
  EXPECT_EQ(test.list.texts(), Names{tree.path("b.txt")});

  // The next run offers both answers again.
  answer("", "");
  // This second run is cancelled at once, yet its prompt already offers the extension saved by the
  // first run.
  addAllFilesInFolder(test.platform);
  EXPECT_EQ(test.dialogs.inputRequests[1].defaultText, "txt");
}

// "*" gives eight of the eleven files: all but ~$a.ppt, sub/~lock.ppt and .hidden.ppt.
TEST_F(AddAllTest, StarAddsEveryAcceptedFileFolderByFolder) {
  answer("*", tree.root());
  addAllFilesInFolder(test.platform);
  const Names expected = expectedFiles([](const std::string&) { return true; });
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(test.list.texts(), expected);
  EXPECT_TRUE(test.dialogs.messages.empty());
}

// "ppt" also matches .pptx and the upper-case .PPT. That gives six files: a.ppt, .locked.ppt,
// deck.pptx, sub/c.pptx, sub/deeper/d.ppt and other/f.PPT.
TEST_F(AddAllTest, ThreeCharacterExtensionAlsoFindsLongerOnes) {
  answer("ppt", tree.root());
  addAllFilesInFolder(test.platform);
  const Names expected = expectedFiles([](const std::string& name) {
    return name.ends_with(".ppt") || name.ends_with(".pptx") || name.ends_with(".PPT");
  });
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(test.list.texts(), expected);
}

// An extension typed with its dot matches no file and shows no message, yet both answers are still
// stored.
TEST_F(AddAllTest, LeadingDotFindsNothingAndSaysNothing) {
  answer(".ppt", tree.root());
  addAllFilesInFolder(test.platform);
  EXPECT_TRUE(test.list.texts().empty());
  EXPECT_TRUE(test.dialogs.messages.empty());
  EXPECT_EQ(test.settings.writes, (Names{"Extension=.ppt", "LastFolder=" + tree.root()}));
}

// Cancelling the first question ends the command before the folder question, with no write and no
// pointer change.
TEST_F(AddAllTest, CancellingTheExtensionWritesNothing) {
  answer("", tree.root());
  addAllFilesInFolder(test.platform);
  EXPECT_TRUE(test.settings.writes.empty());
  EXPECT_TRUE(test.dialogs.folderRequests.empty());
  EXPECT_TRUE(test.window.pointerHistory.empty());
}

// The extension is written before the folder is asked for, so cancelling the folder keeps the new
// extension but stores no folder and scans nothing.
TEST_F(AddAllTest, CancellingTheFolderKeepsOnlyTheNewExtension) {
  answer("doc", "");
  addAllFilesInFolder(test.platform);
  EXPECT_EQ(test.settings.writes, Names{"Extension=doc"});
  EXPECT_TRUE(test.list.texts().empty());
  EXPECT_TRUE(test.window.pointerHistory.empty());
}

// Nothing is removed or merged. Entries already present stay first, and each run appends its
// matches again.
TEST_F(AddAllTest, RunningTwiceListsTheFilesTwiceAfterWhatWasThere) {
  test.list.addItem("/kept/first.ppt");
  answer("doc", tree.root());
  answer("doc", tree.root());
  addAllFilesInFolder(test.platform);
  addAllFilesInFolder(test.platform);
  EXPECT_EQ(test.list.texts(),
            (Names{"/kept/first.ppt", tree.path("other/e.doc"), tree.path("other/e.doc")}));
}

// With no match the list stays empty and no message is shown, but the pointer still changes and is
// set back.
TEST_F(AddAllTest, TreeWithoutMatchesLeavesTheListAsItWas) {
  answer("xls", tree.root());
  addAllFilesInFolder(test.platform);
  EXPECT_TRUE(test.list.texts().empty());
  EXPECT_TRUE(test.dialogs.messages.empty());
  EXPECT_EQ(test.window.pointerHistory, (std::vector<int>{11, 0}));
}

// The root folder cannot be made in a temporary folder; the scripted file
// system stands in for it.
struct ScriptedPlatform {
  // The members match TestPlatform's, with a ScriptedFileSystem in place of the real one, passed
  // to Platform in the same order.
  FakeDialogs dialogs;
  MemorySettings settings;
  ScriptedFileSystem files;
  FakeShell shell;
  ProcessAutomationRegistry registry;
  FakeWindow window;
  FakeTextBox text1;
  MemoryListControl list;
  Platform platform{dialogs, settings, files, shell, registry, window, window, window, text1, list};
};

// Choosing "/" gives paths with a single separator, such as "/top.ppt" and "/data/deck.ppt". The
// file marked 34 is left out, the one marked 35 is added, and LastFolder is stored as "/".
TEST(AddAllRootTest, RootFolderGivesSingleSeparators) {
  ScriptedPlatform test;
  test.files.addFile("/top.ppt");
  test.files.addFolder("/data");
  test.files.addFile("/data/deck.ppt");
  test.files.addFile("/data/.hidden.ppt", 34);
  test.files.addFile("/data/.locked.ppt", 35);
  test.dialogs.inputAnswers.push_back("ppt");
  test.dialogs.folderAnswers.push_back("/");
  addAllFilesInFolder(test.platform);
  EXPECT_EQ(test.list.texts(), (Names{"/top.ppt", "/data/deck.ppt", "/data/.locked.ppt"}));
  EXPECT_EQ(test.settings.values["Quenlow/Deckweld/LastFolder"], "/");
  EXPECT_TRUE(test.dialogs.messages.empty());
}

}  // namespace
}  // namespace deckweld::test

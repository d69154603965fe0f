// The file list's operations and its two commands, and the editing handlers on
// a list without a window. Scanned files come from real temporary folders.
#include <gtest/gtest.h>

#include "FakeDialogs.h"
#include "TempTree.h"
#include "TestPlatform.h"
#include "core/FileList.h"
#include "core/Locations.h"
#include "filelist/AddFiles.h"
#include "filelist/ListEditing.h"

namespace deckweld::test {
namespace {

using Names = std::vector<std::string>;

// One file name handed to AddScannedFile, and whether the list should gain its full path.
struct ScannedCase {
  const char* name;
  bool added;
};

class AddScannedFileTest : public ::testing::TestWithParam<ScannedCase> {
 protected:
  // Builds one folder with every kind of name the acceptance rule tells apart: a plain deck, a
  // lock file, hidden files with and without read-only, a non-deck extension, a folder with a deck
  // name, and links that resolve, hide or dangle. missing.ppt is never created.
  void SetUp() override {
    for (const char* name :
         {"plain.ppt", "~$deck.pptx", ".hidden.ppt", ".locked.ppt", "locked.ppt", "notes.txt"}) {
      tree.file(name);
    }
    tree.readOnly(".locked.ppt");
    tree.readOnly("locked.ppt");
    tree.folder("folder.ppt");
    tree.link("link.ppt", "plain.ppt");
    tree.link(".hiddenlink.ppt", "plain.ppt");
    tree.link("dangling.ppt", "nowhere");
  }
  TempTree tree;
  PosixFileSystem files;
  MemoryListControl list;
};

// The expected text is the tree's full path, so an accepted file is listed as root plus name, not
// as the bare name.
TEST_P(AddScannedFileTest, AcceptanceRule) {
  AddScannedFile(files, list, tree.root(), GetParam().name);
  EXPECT_EQ(list.texts(), GetParam().added ? Names{tree.path(GetParam().name)} : Names{}) << GetParam().name;
}

// Extensions are not checked, so notes.txt is added. Links count by what they point to, so a link
// with a hidden name is added, while a dangling link or a folder is not.
INSTANTIATE_TEST_SUITE_P(
    Names, AddScannedFileTest,
    ::testing::Values(ScannedCase{"plain.ppt", true}, ScannedCase{"notes.txt", true},
                      ScannedCase{"~$deck.pptx", false},  // lock file
                      ScannedCase{".hidden.ppt", false},  // hidden + archive: 34
                      ScannedCase{".locked.ppt", true},   // hidden + archive + read-only: 35
                      ScannedCase{"locked.ppt", true}, ScannedCase{"missing.ppt", false},
                      ScannedCase{"folder.ppt", false}, ScannedCase{"link.ppt", true},
                      ScannedCase{".hiddenlink.ppt", true}, ScannedCase{"dangling.ppt", false}));

// The folder is passed once with a trailing separator and once with a leading extra one; both
// calls must list the same single-separator path that tree.path gives.
TEST(AddScannedFileSeparatorTest, DoubledSeparatorsAreCollapsed) {
  TempTree tree;
  tree.file("deck.ppt");
  PosixFileSystem files;
  MemoryListControl list;
  AddScannedFile(files, list, tree.root() + "/", "deck.ppt");
  AddScannedFile(files, list, "/" + tree.root(), "deck.ppt");
  EXPECT_EQ(list.texts(), (Names{tree.path("deck.ppt"), tree.path("deck.ppt")}));
}

// Matching is an exact string comparison, with no case folding (a.ppt misses A.ppt) and no
// collapsing of doubled separators.
TEST(IsFileInListTest, ComparesExactly) {
  MemoryListControl list;
  EXPECT_FALSE(IsFileInList(list, "/A.ppt"));
  EXPECT_FALSE(IsFileInList(list, ""));
  list.addItem("/data/A.ppt");
  list.addItem("/data/b.ppt");
  EXPECT_TRUE(IsFileInList(list, "/data/A.ppt"));
  EXPECT_TRUE(IsFileInList(list, "/data/b.ppt"));
  EXPECT_FALSE(IsFileInList(list, "/data/a.ppt"));
  EXPECT_FALSE(IsFileInList(list, "/data//A.ppt"));
}

// Add PowerPoint File(s) with scripted dialog answers.
struct DialogCase {
  // The text openFiles returns, with NUL characters between a folder and its names when several
  // files are picked.
  std::string answer;
  Names added;
};

class AddFilesTest : public ::testing::TestWithParam<DialogCase> {
 protected:
  // Each case starts with one entry, so the test can see that answers are appended after it rather
  // than replacing it.
  void SetUp() override { test.list.addItem("/existing.ppt"); }
  TestPlatform test;
};

// No case shows a message, and an answer that is already listed is appended again rather than
// skipped.
TEST_P(AddFilesTest, AddsWhatTheDialogReturned) {
  test.dialogs.openFilesAnswers.push_back(GetParam().answer);
  addFilesFromDialog(test.platform);
  Names expected{"/existing.ppt"};
  expected.insert(expected.end(), GetParam().added.begin(), GetParam().added.end());
  EXPECT_EQ(test.list.texts(), expected);
  EXPECT_TRUE(test.dialogs.messages.empty());
}

using namespace std::string_literals;
// A single returned path is listed untouched, doubled separator included. A multi-file answer is
// split at each NUL and joined as folder, separator, name, with doubled and trailing separators
// collapsed; the root folder yields /a.ppt, not //a.ppt. The s suffix keeps the embedded NULs in
// the std::string.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddFilesTest,
    ::testing::Values(
        DialogCase{"", {}},                                                     // cancelled
        DialogCase{"/data//one deck.ppt", {"/data//one deck.ppt"}},             // as returned
        DialogCase{"/existing.ppt", {"/existing.ppt"}},                         // listed again
        DialogCase{"/\0a.ppt\0b.ppt\0c.ppt"s, {"/a.ppt", "/b.ppt", "/c.ppt"}},  // root folder
        DialogCase{"/home/u/decks\0z.ppt\0notes.txt"s, {"/home/u/decks/z.ppt", "/home/u/decks/notes.txt"}},
        DialogCase{"/home/u//decks/\0z.ppt\0y.ppt"s, {"/home/u/decks/z.ppt", "/home/u/decks/y.ppt"}}));

// No answer is queued, so the dialog returns empty (cancel) and only the recorded request is
// checked.
TEST(AddFilesDialogTest, AsksWithTheCommandsTitleFilterAndLimit) {
  TestPlatform test;
  addFilesFromDialog(test.platform);
  ASSERT_EQ(test.dialogs.openFilesRequests.size(), 1u);
  const OpenFilesRequest& request = test.dialogs.openFilesRequests[0];
  EXPECT_EQ(request.title, "Add File(s) - Hold Ctrl to select multiple files");
  EXPECT_EQ(request.filter, "PowerPoint Files (*.p*)|*.p*|All Files (*.*)|*.*|");
  EXPECT_EQ(request.flags, 2621953);
  EXPECT_EQ(request.maxFileSize, 30000);
}

// Failure number 20476 from openFiles yields the plain Deckweld box pointing to Add All, and the
// existing entry stays alone.
TEST(AddFilesDialogTest, TooManyFilesSaysSoAndAddsNothing) {
  TestPlatform test;
  test.list.addItem("/existing.ppt");
  test.dialogs.openFilesFailure = 20476;
  addFilesFromDialog(test.platform);
  ASSERT_EQ(test.dialogs.messages.size(), 1u);
  const ShownMessage& message = test.dialogs.messages[0];
  EXPECT_EQ(message.text,
            "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
  EXPECT_EQ(message.buttons, MessageButtons::Ok);
  EXPECT_EQ(message.icon, MessageIcon::None);
  EXPECT_EQ(message.caption, "Deckweld");
  EXPECT_EQ(test.list.texts(), Names{"/existing.ppt"});
}

// Any other failure number is reported under the Application Error caption with text naming the
// AddFiles location, and nothing is added.
TEST(AddFilesDialogTest, OtherDialogFailureIsReportedAtItsStep) {
  TestPlatform test;
  test.dialogs.openFilesFailure = 5;
  addFilesFromDialog(test.platform);
  ASSERT_EQ(test.dialogs.messages.size(), 1u);
  EXPECT_EQ(test.dialogs.messages[0].caption, "Application Error");
  EXPECT_NE(test.dialogs.messages[0].text.find(std::string(location::AddFiles) + "at line 112"),
            std::string::npos);
  EXPECT_TRUE(test.list.texts().empty());
}

// The window pointer value when clearList runs, and the list before and after the call.
struct ClearCase {
  int pointer;
  Names before;
  Names after;
};

class ClearListTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearListTest, EmptiesTheListUnlessBusy) {
  TestPlatform test;
  for (const auto& text : GetParam().before) test.list.addItem(text);
  test.window.setPointer(GetParam().pointer);
  clearList(test.platform);
  EXPECT_EQ(test.list.texts(), GetParam().after);
  EXPECT_TRUE(test.dialogs.messages.empty());
}

// Pointer 11 leaves the list as it was; 0 and 99 both clear it, and clearing an empty list shows
// no message.
INSTANTIATE_TEST_SUITE_P(Pointers, ClearListTest,
                         ::testing::Values(ClearCase{11, {"/a.ppt", "/b.ppt"}, {"/a.ppt", "/b.ppt"}},
                                           ClearCase{0, {"/a.ppt", "/b.ppt"}, {}},
                                           ClearCase{99, {"/a.ppt"}, {}}, ClearCase{0, {}, {}}));

// The editing handlers over an in-memory list (rows of 16 pixels).
class ListEditingTest : public ::testing::Test {
 protected:
  void fill(const Names& texts) {
    for (const auto& text : texts) test.list.addItem(text);
  }
  // Turns a one-based entry index into a y inside that row, 4 pixels below its top; for example,
  // rowY(3) = 2 * 16 + 4 = 36.
  static int rowY(int index) { return (index - 1) * MemoryListControl::kRowHeight + 4; }

  TestPlatform test;
  // Declared after test, so the handlers are built on a platform that already exists.
  ListEditing editing{test.platform};
};

// Removing from an empty list must not fail. Pointer 11 blocks both Delete and double-click, and
// Backspace (key 8) never removes. Delete still removes with Shift and Ctrl held, so modifiers are
// not checked.
TEST_F(ListEditingTest, RemovalNeedsASelectionAndAnIdleWindow) {
  editing.RemoveSelectedFile();  // empty list
  fill({"/1", "/2", "/3"});
  editing.keyDown(kKeyDelete, 0);  // nothing selected
  EXPECT_EQ(test.list.texts(), (Names{"/1", "/2", "/3"}));
  test.list.select(2);
  test.window.setPointer(11);
  editing.keyDown(kKeyDelete, 0);
  editing.doubleClick();
  EXPECT_EQ(test.list.texts(), (Names{"/1", "/2", "/3"}));
  test.window.setPointer(0);
  editing.keyDown(8, 0);  // Backspace
  EXPECT_EQ(test.list.texts(), (Names{"/1", "/2", "/3"}));
  editing.keyDown(kKeyDelete, ShiftState::Shift | ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/1", "/3"}));
}

struct ScrollCase {
  int from;     // index of the dragged entry
  int to;       // index of the entry under the pointer
  int screenY;  // the pointer's row on the screen
  int ensured;  // entry scrolled into view, 0 for none
};

class ReorderScrollTest : public ListEditingTest, public ::testing::WithParamInterface<ScrollCase> {};

// Each case presses on the dragged row, starts the drag with itemClick and moves once with the
// left button held. The list records which entry, if any, was scrolled into view.
TEST_P(ReorderScrollTest, NeighbourComesIntoViewNearTheScreenEdges) {
  fill({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/7"});
  test.list.select(GetParam().from);
  editing.mouseDown(MouseButton::Left, 0, 5, rowY(GetParam().from));
  editing.itemClick(test.list.selectedItem());
  editing.mouseMove(MouseButton::Left, 0, 5, rowY(GetParam().to), GetParam().screenY);
  EXPECT_EQ(test.list.lastEnsuredVisible(), GetParam().ensured);
}

// The cases pin the screen thresholds: rows up to 304 bring the entry above the target into view,
// rows of 365 and beyond bring the entry below, and rows 305 to 364 scroll nothing.
INSTANTIATE_TEST_SUITE_P(Rows, ReorderScrollTest,
                         ::testing::Values(ScrollCase{3, 5, 304, 4}, ScrollCase{3, 5, 0, 4},
                                           ScrollCase{2, 1, 304, 0},  // nothing above entry 1
                                           ScrollCase{3, 5, 305, 0}, ScrollCase{3, 5, 364, 0},
                                           ScrollCase{3, 5, 365, 6}, ScrollCase{3, 5, 2000, 6},
                                           ScrollCase{3, 8, 365, 0},  // nothing below the last entry
                                           ScrollCase{7, 8, 0, 0},    // same text: no exchange, no scroll
                                           ScrollCase{4, 4, 0, 0}));  // still over itself

// A move with no button resets window pointer 99 to 0 but leaves 11 untouched, and it never
// reorders.
TEST_F(ListEditingTest, MovingWithoutAButtonOnlyResetsTheWindowPointer) {
  fill({"/1", "/2"});
  test.list.select(1);
  editing.itemClick(test.list.selectedItem());
  test.window.setPointer(99);
  editing.mouseMove(0, 0, 5, rowY(2), 100);
  EXPECT_EQ(test.window.pointer(), 0);
  test.window.setPointer(11);
  editing.mouseMove(0, 0, 5, rowY(2), 100);
  EXPECT_EQ(test.window.pointer(), 11);
  EXPECT_EQ(test.list.texts(), (Names{"/1", "/2"}));
}

// The drag starts on entry 1, which is then removed; the next held move must not exchange the
// remaining entries.
TEST_F(ListEditingTest, RemovedDragItemMovesNothing) {
  fill({"/1", "/2", "/3"});
  test.list.select(1);
  editing.mouseDown(MouseButton::Left, 0, 5, rowY(1));
  editing.itemClick(test.list.selectedItem());
  editing.RemoveSelectedFile();
  editing.mouseMove(MouseButton::Left, 0, 5, rowY(2), 100);
  EXPECT_EQ(test.list.texts(), (Names{"/2", "/3"}));
}

// The program's folder of this test: a temporary folder that may hold drag.ico.
class ProgramFolderFileSystem : public PosixFileSystem {
 public:
  explicit ProgramFolderFileSystem(std::string folder) : folder_(std::move(folder)) {}
  // Only programFolder changes, so the test decides whether drag.ico exists by creating it in the
  // temporary folder.
  std::string programFolder() override { return folder_; }

 private:
  std::string folder_;
};

TEST(ListPointerTest, ItemClickShowsTheDragImageWhenItIsThereAndReleaseTheArrow) {
  TempTree tree;
  ProgramFolderFileSystem files(tree.root());
  TestPlatform test;
  // Uses the same fakes as TestPlatform but with the file system above, because TestPlatform's own
  // platform holds the plain one.
  Platform platform{test.dialogs, test.settings, files,       test.shell, test.registry,
                    test.window,  test.window,   test.window, test.text1, test.list};
  ListEditing editing(platform);
  test.list.addItem("/1");
  test.list.addItem("/2");
  test.list.select(2);

  // itemClick is handed entry 1 while entry 2 is selected; the drag item is taken from the
  // selection, not from the argument.
  editing.itemClick(test.list.item(1));  // the selected entry is the one dragged
  EXPECT_EQ(editing.DragItem, test.list.item(2));
  // Without drag.ico the list pointer is 99 and no image is set.
  EXPECT_EQ(test.list.listPointer(), 99);
  EXPECT_EQ(test.list.pointerImage(), "");

  tree.file("drag.ico");
  editing.itemClick(test.list.item(2));
  EXPECT_EQ(test.list.pointerImage(), tree.path("drag.ico"));

  // Releasing sets the list pointer back to 1 and clears MouseIsDown, but keeps DragItem.
  editing.mouseUp(MouseButton::Left, 0, 0, 0);
  EXPECT_EQ(test.list.listPointer(), 1);
  EXPECT_FALSE(editing.MouseIsDown);
  EXPECT_EQ(editing.DragItem, test.list.item(2));
}

}  // namespace
}  // namespace deckweld::test

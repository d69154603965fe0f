// The list's keyboard editing without a window: moving selected entries
// (Alt+Up, Alt+Down), bringing back the last removal or Clear List (Ctrl+Z),
// and the files named on the command line.
#include <gtest/gtest.h>

#include "TempTree.h"
#include "TestPlatform.h"
#include "filelist/ListEditing.h"
#include "filelist/ListOrder.h"
#include "filelist/NamedFiles.h"
#include "platform/WindowControls.h"

namespace deckweld::test {
namespace {

using Names = std::vector<std::string>;
using Indexes = std::vector<int>;

// One row of the table: selected holds 1-based positions in A B C D E, in any order, and step is
// -1 for up and 1 for down. selectedAfter holds the positions the moved entries end at, in
// ascending order.
struct MoveCase {
  const char* name;
  Indexes selected;
  int step;
  Names texts;  // after the move, from A B C D E
  Indexes selectedAfter;
};

class MoveEntriesTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveEntriesTest, MovesTheSelectedAndKeepsTheOrderOfTheRest) {
  const MovedEntries moved = moveEntries({"A", "B", "C", "D", "E"}, GetParam().selected, GetParam().step);
  EXPECT_EQ(moved.texts, GetParam().texts);
  EXPECT_EQ(moved.selected, GetParam().selectedAfter);
}

// A selection touching the top or bottom moves none of its entries, not only the one at the edge:
// SelectionAtTheTopStays keeps C at 3. Positions outside 1..5 are dropped before the move. In
// OutsideTheListIgnored only 2 is left, so B goes to 1.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveEntriesTest,
    ::testing::Values(MoveCase{"OneUp", {3}, -1, {"A", "C", "B", "D", "E"}, {2}},
                      MoveCase{"OneDown", {3}, 1, {"A", "B", "D", "C", "E"}, {4}},
                      MoveCase{"FirstUpStays", {1}, -1, {"A", "B", "C", "D", "E"}, {1}},
                      MoveCase{"LastDownStays", {5}, 1, {"A", "B", "C", "D", "E"}, {5}},
                      MoveCase{"FirstDown", {1}, 1, {"B", "A", "C", "D", "E"}, {2}},
                      MoveCase{"BlockUp", {3, 4}, -1, {"A", "C", "D", "B", "E"}, {2, 3}},
                      MoveCase{"BlockDown", {2, 3}, 1, {"A", "D", "B", "C", "E"}, {3, 4}},
                      MoveCase{"ApartUp", {2, 4}, -1, {"B", "A", "D", "C", "E"}, {1, 3}},
                      MoveCase{"ApartDownGivenOutOfOrder", {4, 2}, 1, {"A", "C", "B", "E", "D"}, {3, 5}},
                      MoveCase{"SelectionAtTheTopStays", {1, 3}, -1, {"A", "B", "C", "D", "E"}, {1, 3}},
                      MoveCase{"SelectionAtTheBottomStays", {2, 5}, 1, {"A", "B", "C", "D", "E"}, {2, 5}},
                      MoveCase{
                          "AllSelectedStay", {1, 2, 3, 4, 5}, 1, {"A", "B", "C", "D", "E"}, {1, 2, 3, 4, 5}},
                      MoveCase{"NothingSelected", {}, -1, {"A", "B", "C", "D", "E"}, {}},
                      MoveCase{"OutsideTheListIgnored", {0, 2, 9}, -1, {"B", "A", "C", "D", "E"}, {1}}),
    [](const ::testing::TestParamInfo<MoveCase>& moveCase) { return std::string(moveCase.param.name); });

// Of the two X entries, the second one moves. The result selects 4, where that X landed, not 2,
// where the first X still stands.
TEST(MoveEntriesTest, EqualTextsMoveByPlaceNotByText) {
  const MovedEntries moved = moveEntries({"A", "X", "X", "B"}, {3}, 1);
  EXPECT_EQ(moved.texts, (Names{"A", "X", "B", "X"}));
  EXPECT_EQ(moved.selected, Indexes{4});
}

// The commands on a list without a window (one selected entry).
class ListKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* text : {"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt"}) test.list.addItem(text);
  }
  void press(int keyCode, int shift) { editing.keyDown(keyCode, shift); }
  std::string selected() const {
    const int index = test.list.indexOf(test.list.selectedItem());
    // Gives an empty string when indexOf returns 0 or less, so tests compare the selection by its
    // text.
    return index > 0 ? test.list.text(index) : "";
  }
  TestPlatform test;
  // Declared after test so that test.platform already exists when editing is built from it, since
  // members are built in declaration order.
  ListEditing editing{test.platform};
};

// Trace: /b.ppt starts at 2 and two Alt+Down take it to 4. A third Alt+Down at the bottom changes
// nothing, and Alt+Up brings it back to 3. The selection follows /b.ppt throughout.
TEST_F(ListKeysTest, AltArrowsMoveTheSelectedEntryAndTheSelectionFollows) {
  test.list.select(2);
  press(kKeyDown, ShiftState::Alt);
  press(kKeyDown, ShiftState::Alt);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/c.ppt", "/d.ppt", "/b.ppt"}));
  EXPECT_EQ(selected(), "/b.ppt");
  press(kKeyDown, ShiftState::Alt);  // at the bottom
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/c.ppt", "/d.ppt", "/b.ppt"}));
  press(kKeyUp, ShiftState::Alt);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/c.ppt", "/b.ppt", "/d.ppt"}));
  EXPECT_EQ(selected(), "/b.ppt");
}

// Only Alt alone with an arrow moves an entry; Ctrl, Shift and Alt+Shift do not. Z without Ctrl,
// or with Alt, leaves the list as it was.
TEST_F(ListKeysTest, ArrowsWithoutAltOrWithOtherModifiersMoveNothing) {
  test.list.select(2);
  for (const int shift : {0, ShiftState::Ctrl, ShiftState::Shift, ShiftState::Alt | ShiftState::Shift}) {
    press(kKeyUp, shift);
    press(kKeyDown, shift);
  }
  press(kKeyZ, 0);
  press(kKeyZ, ShiftState::Alt);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt"}));
}

// Delete removes /c.ppt from position 3. Ctrl+Z puts it back at 3 and selects it, although the
// selection had moved to /a.ppt in between.
TEST_F(ListKeysTest, UndoPutsARemovedEntryBackAtItsPlace) {
  test.list.select(3);
  press(kKeyDelete, 0);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/d.ppt"}));
  test.list.select(1);
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt"}));
  EXPECT_EQ(selected(), "/c.ppt");
  // One level: a second Ctrl+Z changes nothing.
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt"}));
}

// Double-click removes the selected entry: first /a.ppt, then /d.ppt, which is at 3 by then.
// undoRemoval brings back only /d.ppt, at the end.
TEST_F(ListKeysTest, UndoBringsBackOnlyTheLastOfSeveralRemovals) {
  test.list.select(1);
  editing.doubleClick();
  test.list.select(3);
  editing.doubleClick();
  EXPECT_EQ(test.list.texts(), (Names{"/b.ppt", "/c.ppt"}));
  editing.undoRemoval();
  EXPECT_EQ(test.list.texts(), (Names{"/b.ppt", "/c.ppt", "/d.ppt"}));
}

// The cleared entries return in front of the one added after the clear, and the undo is then used
// up.
TEST_F(ListKeysTest, UndoAfterClearListRestoresTheWholeListBeforeLaterAdditions) {
  editing.clearList();
  EXPECT_EQ(test.list.count(), 0);
  test.list.addItem("/new.ppt");
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt", "/new.ppt"}));
  EXPECT_FALSE(editing.canUndo());
}

TEST_F(ListKeysTest, UndoWithNothingToUndoChangesNothing) {
  EXPECT_FALSE(editing.canUndo());
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt"}));
  // Clearing an empty list leaves nothing to bring back either.
  test.list.clear();
  editing.clearList();
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.count(), 0);
}

// Removing /b.ppt leaves /c.ppt at 2. Under the hourglass pointer both Alt+Up and Ctrl+Z are
// refused, yet the removal stays undoable. So Ctrl+Z brings /b.ppt back once the default pointer
// returns.
TEST_F(ListKeysTest, BusyWindowRefusesMovesAndUndoAndKeepsTheRemoval) {
  test.list.select(2);
  press(kKeyDelete, 0);
  test.list.select(2);
  test.window.setPointer(Pointer::Hourglass);
  press(kKeyUp, ShiftState::Alt);
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/c.ppt", "/d.ppt"}));
  test.window.setPointer(Pointer::Default);
  press(kKeyZ, ShiftState::Ctrl);
  EXPECT_EQ(test.list.texts(), (Names{"/a.ppt", "/b.ppt", "/c.ppt", "/d.ppt"}));
}

// deckweld FILE...: what the Add dialog would not offer is refused, and said once.
TEST(NamedFilesTest, RefusedFilesAreNamedInOneMessageAndTheGoodOnesListed) {
  // Upper.PPT is taken despite its upper-case extension. The folder decks.ppt is not taken as a
  // file; instead it contributes its inner.pptx.
  TempTree tree;
  tree.file("good.pptx");
  tree.file("Upper.PPT");
  tree.file("notes.txt");
  tree.folder("decks.ppt");
  tree.file("decks.ppt/inner.pptx");
  TestPlatform test;
  addNamedFiles(test.platform, {tree.path("good.pptx"), tree.path("notes.txt"), tree.path("missing.pptx"),
                                tree.path("Upper.PPT"), tree.path("decks.ppt")});
  EXPECT_EQ(test.list.texts(),
            (Names{tree.path("good.pptx"), tree.path("Upper.PPT"), tree.path("decks.ppt/inner.pptx")}));
  ASSERT_EQ(test.dialogs.messages.size(), 1u);
  const ShownMessage& message = test.dialogs.messages[0];
  // The single message lists each refused file in the order given, with its reason in brackets.
  // The entries are separated by carriage returns and headed by kNamedFilesRefused and an empty
  // line.
  EXPECT_EQ(message.text, std::string(kNamedFilesRefused) + "\r\r" + tree.path("notes.txt") + " (" +
                              kNotAPresentation + ")\r" + tree.path("missing.pptx") + " (" + kNoSuchFile +
                              ")");
  EXPECT_EQ(message.buttons, MessageButtons::Ok);
  EXPECT_EQ(message.caption, "Deckweld");
}

TEST(NamedFilesTest, AllGoodShowsNoMessage) {
  TempTree tree;
  tree.file("one.ppt");
  tree.file("two.odp");
  TestPlatform test;
  addNamedFiles(test.platform, {tree.path("one.ppt"), tree.path("two.odp")});
  EXPECT_EQ(test.list.texts(), (Names{tree.path("one.ppt"), tree.path("two.odp")}));
  EXPECT_TRUE(test.dialogs.messages.empty());
}

}  // namespace
}  // namespace deckweld::test

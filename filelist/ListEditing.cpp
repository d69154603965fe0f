#include "filelist/ListEditing.h"

#include <algorithm>
#include <utility>

#include "core/PathHelpers.h"
#include "filelist/AddFiles.h"
#include "filelist/ListOrder.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

std::vector<std::string> textsOf(const ListControl& list) {
  std::vector<std::string> texts;
  const int count = list.count();
  texts.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) texts.push_back(list.text(i));
  return texts;
}

// The list control only appends; the entries from `at` on make room by
// taking the texts of the entries before them.
void insertTexts(ListControl& list, int at, const std::vector<std::string>& texts) {
  const int before = list.count();
  const int added = static_cast<int>(texts.size());
  for (const auto& text : texts) list.addItem(text);
  for (int i = before; i >= at; --i) list.setText(i + added, list.text(i));
  for (int i = 0; i < added; ++i) list.setText(at + i, texts[static_cast<std::size_t>(i)]);
}

}  // namespace

void ListEditing::RemoveSelectedFile() {
  ListControl& list = platform_.list;
  if (platform_.pointer.busy()) return;
  if (list.count() == 0) return;
  const ItemRef selected = list.selectedItem();
  if (selected == kNoItem) return;
  const int index = list.indexOf(selected);
  if (index > 0) {
    Removed removed{index, {list.text(index)}};
    list.remove(index);
    removed_ = std::move(removed);
  }
}

bool ListEditing::isEditingKey(int keyCode, int shift) {
  if (shift == ShiftState::Alt) return keyCode == kKeyUp || keyCode == kKeyDown;
  return shift == ShiftState::Ctrl && keyCode == kKeyZ;
}

void ListEditing::keyDown(int keyCode, int shift) {
  if (keyCode == kKeyDelete) {
    RemoveSelectedFile();
  } else if (isEditingKey(keyCode, shift)) {
    if (keyCode == kKeyZ) {
      undoRemoval();
    } else {
      moveSelected(keyCode == kKeyUp ? -1 : 1);
    }
  }
}

void ListEditing::moveSelected(int step) {
  ListControl& list = platform_.list;
  if (platform_.pointer.busy()) return;
  const std::vector<std::string> before = textsOf(list);
  const MovedEntries moved = moveEntries(before, list.selectedEntries(), step);
  if (moved.texts == before) return;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (moved.texts[i] != before[i]) list.setText(static_cast<int>(i) + 1, moved.texts[i]);
  }
  list.selectEntries(moved.selected);
  list.ensureVisible(step < 0 ? moved.selected.front() : moved.selected.back());
}

void ListEditing::clearList() {
  std::vector<std::string> before = textsOf(platform_.list);
  deckweld::clearList(platform_);
  if (!before.empty() && platform_.list.count() == 0) removed_ = Removed{1, std::move(before)};
}

void ListEditing::undoRemoval() {
  ListControl& list = platform_.list;
  if (platform_.pointer.busy() || !removed_) return;
  const Removed removed = *std::exchange(removed_, std::nullopt);
  // Entries removed since may have left the old place past the end.
  const int at = std::min(removed.index, list.count() + 1);
  insertTexts(list, at, removed.texts);
  std::vector<int> restored;
  for (int i = 0; i < static_cast<int>(removed.texts.size()); ++i) restored.push_back(at + i);
  list.selectEntries(restored);
  list.ensureVisible(at);
}

void ListEditing::doubleClick() { RemoveSelectedFile(); }

void ListEditing::itemClick(ItemRef /*item*/) {
  ListControl& list = platform_.list;
  list.setListPointer(Pointer::Custom);
  // Without the image beside the program the list keeps the image it had.
  const std::string image = platform_.files.programFolder() + kSeparator + "drag.ico";
  if (FileExists(platform_.files, image)) list.setListPointerImage(image);
  // The list never starts a drag of its own entries: there is nothing to switch off.
  DragItem = list.selectedItem();
}

void ListEditing::mouseDown(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) { MouseIsDown = true; }

void ListEditing::mouseMove(int /*button*/, int /*shift*/, int x, int y, int screenY) {
  ListControl& list = platform_.list;
  if (!platform_.pointer.busy()) platform_.pointer.setPointer(Pointer::Default);
  if (!MouseIsDown) return;
  HitItem = list.hitTest(x, y);
  const int i = list.indexOf(DragItem);
  const int j = list.indexOf(HitItem);
  if (i > 0 && j > 0 && list.text(j) != list.text(i)) {
    const std::string dragged = list.text(i);
    list.setText(i, list.text(j));
    list.setText(j, dragged);
    list.select(j);
    DragItem = list.item(j);
    // Near the top or bottom of the screen the neighbour comes into view.
    if (screenY < kScrollUpBelowY) {
      if (j - 1 > 0) list.ensureVisible(j - 1);
    } else if (screenY >= kScrollDownFromY) {
      if (j + 1 <= list.count()) list.ensureVisible(j + 1);
    }
  }
  HitItem = kNoItem;
}

void ListEditing::mouseUp(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) {
  MouseIsDown = false;
  platform_.list.setListPointer(Pointer::Arrow);
}

}  // namespace deckweld

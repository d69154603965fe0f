#include "filelist/ListEditing.h"

#include "core/PathHelpers.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/WindowControls.h"

namespace deckweld {

void ListEditing::RemoveSelectedFile() {
  ListControl& list = platform_.list;
  if (platform_.pointer.busy()) return;
  if (list.count() == 0) return;
  const ItemRef selected = list.selectedItem();
  if (selected == kNoItem) return;
  const int index = list.indexOf(selected);
  if (index > 0) list.remove(index);
}

void ListEditing::keyDown(int keyCode, int /*shift*/) {
  if (keyCode == kKeyDelete) RemoveSelectedFile();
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

/*
 * Binds the list view's events to their handlers. Drag-over and drop go to the drop functions, and
 * key and mouse events go to the owned ListEditing.
 */
#include "filelist/FileListHandlers.h"

namespace deckweld {

bool FileListHandlers::dragOver(const DropData& data) { return ListView1_OLEDragOver(data); }

void FileListHandlers::drop(const DropData& data) {
  // Any exception from the drop is swallowed, so entries added before it remain in the list and no
  // message appears.
  try {
    ListView1_OLEDragDrop(platform_, data);
  } catch (...) {
    // The drop has no error trap and shows nothing; whatever was added stays.
  }
}

// The shift value is passed on unchanged, as the event's bit mask.
void FileListHandlers::keyDown(int keyCode, int shift) { editing_.ListView1_KeyDown(keyCode, shift); }

void FileListHandlers::itemClick(ItemRef item) { editing_.ListView1_ItemClick(item); }

void FileListHandlers::dblClick() { editing_.ListView1_DblClick(); }

void FileListHandlers::mouseDown(int button, int shift, int x, int y) {
  editing_.ListView1_MouseDown(button, shift, x, y);
}

void FileListHandlers::mouseMove(int button, int shift, int x, int y, int screenY) {
  editing_.ListView1_MouseMove(button, shift, x, y, screenY);
}

void FileListHandlers::mouseUp(int button, int shift, int x, int y) {
  editing_.ListView1_MouseUp(button, shift, x, y);
}

}  // namespace deckweld

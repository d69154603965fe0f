/*
 * Routes the list's events into the editing logic and the drop handling. The drag test and the
 * editing calls go through guard, so a thrown failure goes to the untrapped-failure report instead
 * of escaping into Qt's event loop.
 */
#include "app/window/ListView1Events.h"

#include "filelist/DropHandler.h"

namespace deckweld {

template <class Handler>
void ListView1Events::guard(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    // Without a report handler, the failure is dropped with nothing shown.
    if (reportUntrapped_) reportUntrapped_();
  }
}

bool ListView1Events::ListView1_OLEDragOver(const DropData& data) {
  // If canDrop throws, accepted stays false, so the drag is refused after the failure is reported.
  bool accepted = false;
  guard([&] { accepted = canDrop(data); });
  return accepted;
}

void ListView1Events::ListView1_OLEDragDrop(const DropData& data) {
  try {
    addDroppedFiles(platform_, data);
  } catch (...) {
    // The drop has no error trap and shows nothing; whatever was added stays.
  }
}

void ListView1Events::ListView1_KeyDown(int keyCode, int shift) {
  guard([&] { editing_.keyDown(keyCode, shift); });
}

void ListView1Events::ListView1_ItemClick(ItemRef item) {
  guard([&] { editing_.itemClick(item); });
}

void ListView1Events::ListView1_DblClick() {
  guard([&] { editing_.doubleClick(); });
}

void ListView1Events::ListView1_MouseDown(int button, int shift, int x, int y) {
  guard([&] { editing_.mouseDown(button, shift, x, y); });
}

void ListView1Events::ListView1_MouseMove(int button, int shift, int x, int y, int screenY) {
  guard([&] { editing_.mouseMove(button, shift, x, y, screenY); });
}

void ListView1Events::ListView1_MouseUp(int button, int shift, int x, int y) {
  guard([&] { editing_.mouseUp(button, shift, x, y); });
}

}  // namespace deckweld

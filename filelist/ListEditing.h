// Editing the list in place: Delete and double-click remove the selected entry;
// pressing on an entry and moving with the button held moves its path up or
// down by exchanging texts with the entry under the pointer.
#pragma once

#include "platform/ListControl.h"

namespace deckweld {

struct Platform;

// Key codes and shift bits as the list's key and mouse events carry them.
inline constexpr int kKeyDelete = 46;
namespace ShiftState {
constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;
}  // namespace ShiftState
namespace MouseButton {
constexpr int Left = 1;
constexpr int Right = 2;
constexpr int Middle = 4;
}  // namespace MouseButton

// Screen rows (in pixels from the top of the screen) above and below which a
// reorder scrolls the neighbouring entry into view.
inline constexpr int kScrollUpBelowY = 305;
inline constexpr int kScrollDownFromY = 365;

// The reordering state of the list and its event handlers.
class ListEditing {
 public:
  explicit ListEditing(Platform& platform) : platform_(platform) {}

  bool MouseIsDown = false;
  ItemRef DragItem = kNoItem;
  ItemRef HitItem = kNoItem;

  void RemoveSelectedFile();
  void keyDown(int keyCode, int shift);
  void doubleClick();
  void itemClick(ItemRef item);
  void mouseDown(int button, int shift, int x, int y);
  // x, y in the list's coordinates; screenY is the pointer's row on the screen.
  void mouseMove(int button, int shift, int x, int y, int screenY);
  void mouseUp(int button, int shift, int x, int y);

 private:
  Platform& platform_;
};

}  // namespace deckweld

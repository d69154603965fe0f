// Editing the list in place: Delete and double-click remove the selected entry;
// pressing on an entry and moving with the button held moves its path up or
// down by exchanging texts with the entry under the pointer. From the keyboard,
// Alt+Up and Alt+Down move the selected entries one place, and Ctrl+Z brings
// back what the last removal or Clear List took away.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ListControl.h"

namespace deckweld {

struct Platform;

// Key codes and shift bits as the list's key and mouse events carry them.
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyZ = 'Z';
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
  // True for the keys keyDown acts on beyond Delete (Alt+Up, Alt+Down,
  // Ctrl+Z): the list's own key handling leaves them alone.
  static bool isEditingKey(int keyCode, int shift);

  // Alt+Up (step -1) and Alt+Down (step +1): the selected entries change
  // places with their neighbours; nothing moves while the window is busy.
  void moveSelected(int step);
  // Clear List, remembered so that Ctrl+Z can bring the entries back.
  void clearList();
  // Ctrl+Z: puts back the entries the last removal or Clear List took, at the
  // places they had, and selects them. One level: a second undo does nothing.
  // Nothing happens while the window is busy.
  void undoRemoval();
  bool canUndo() const { return removed_.has_value(); }
  void doubleClick();
  void itemClick(ItemRef item);
  void mouseDown(int button, int shift, int x, int y);
  // x, y in the list's coordinates; screenY is the pointer's row on the screen.
  void mouseMove(int button, int shift, int x, int y, int screenY);
  void mouseUp(int button, int shift, int x, int y);

 private:
  // What the last removal took: the texts and the index of the first of them.
  struct Removed {
    int index = 1;
    std::vector<std::string> texts;
  };

  Platform& platform_;
  std::optional<Removed> removed_;
};

}  // namespace deckweld

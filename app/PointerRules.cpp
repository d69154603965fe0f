/*
 * Over a push button the pointer turns custom and over the background it turns default, except
 * while the window reports busy.
 */
#include "app/PointerRules.h"

#include "platform/WindowControls.h"

namespace deckweld {

void PushButton_MouseMove(WindowPointer& pointer) {
  if (!pointer.busy()) pointer.setPointer(Pointer::Custom);
}

void Background_MouseMove(WindowPointer& pointer) {
  if (!pointer.busy()) pointer.setPointer(Pointer::Default);
}

}  // namespace deckweld

/*
 * Both handlers change the pointer only when the window is not busy, so an hourglass set elsewhere
 * stays until its operation restores it.
 */
#include "core/PointerRules.h"

#include "platform/WindowControls.h"

namespace deckweld {

void pointerOverButton(WindowPointer& pointer) {
  if (!pointer.busy()) pointer.setPointer(Pointer::Custom);
}

void pointerOverBackground(WindowPointer& pointer) {
  if (!pointer.busy()) pointer.setPointer(Pointer::Default);
}

}  // namespace deckweld

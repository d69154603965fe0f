// The window pointer over the main window's parts: the hand over the push
// buttons, the default pointer over the background, the frame and the output
// box. A busy window keeps its hourglass; only the operation that set it
// restores it.
#pragma once

namespace deckweld {

class WindowPointer;

// Mouse movement over any of the seven push buttons.
void pointerOverButton(WindowPointer& pointer);
// Mouse movement over the window background, Frame1 or Text1.
void pointerOverBackground(WindowPointer& pointer);

}  // namespace deckweld

// Keeps the repeats of a key held down from pressing buttons. Enter answers a
// message box as it goes down, so a held Enter would answer every box that
// opens after the first before it could be read, and once the last box of a
// join was gone it would press Start Joining, which keeps the keyboard focus
// after a join, and run the whole join again unseen.
#pragma once

#include <QObject>

class QEvent;

namespace deckweld {

class HeldKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The longest time, in milliseconds of the events' own clock, from a key's
// release to its next press for the two to be one repeat of a held key. The
// window system sends a repeat as a release and a press at the same moment; a
// finger takes tens of milliseconds to press a key again.
inline constexpr unsigned long long kRepeatGapMilliseconds = 5;

// Tells the repeats of a held key from presses: the window system marks most
// of them, but one that reaches the program while the press that follows its
// release is still on the way goes unmarked, and is told by its timing.
class KeyRepeatDetector {
 public:
  // Whether `event` is a repeat; a release is noted for the press after it.
  bool isRepeat(const QEvent& event);

 private:
  int releasedKey_ = 0;
  unsigned long long releasedAt_ = 0;
};

}  // namespace deckweld

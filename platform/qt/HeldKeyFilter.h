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

// True for a key event the keyboard made by itself while the key stayed down.
bool isHeldKeyRepeat(const QEvent& event);

}  // namespace deckweld

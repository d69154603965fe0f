// Key events as the window system sends them while a key is held down: each
// repeat a release and a press with the same time stamp, most of them marked
// as repeats; `marked` = false sends them as the ones Qt leaves unmarked.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace deckweld::test {

inline void sendKeyEvent(QWidget* to, QEvent::Type type, int key, bool repeat, quint64 at) {
  QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
  event.setTimestamp(at);
  QApplication::sendEvent(to, &event);
}

// Repeats every 40 ms from `from` until `until`, then the key's release at `until`.
inline void sendHeldKey(QWidget* to, int key, bool marked, quint64 from, quint64 until) {
  for (quint64 at = from; at < until; at += 40) {
    sendKeyEvent(to, QEvent::KeyRelease, key, marked, at);
    sendKeyEvent(to, QEvent::KeyPress, key, marked, at);
  }
  sendKeyEvent(to, QEvent::KeyRelease, key, false, until);
}

}  // namespace deckweld::test

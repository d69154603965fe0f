// Keeps a message box from taking keys and clicks in its first moment on
// screen. Input then was begun before the box could be read: a key pressed as
// the join went on (Space or Enter to hurry it) reached the box that opened
// the next instant and answered it, so that it vanished unread.
#pragma once

#include <QElapsedTimer>
#include <QObject>

class QEvent;

namespace deckweld {

// How long a box takes no input after it is shown, in milliseconds.
inline constexpr qint64 kFirstMomentMilliseconds = 300;

class FirstMomentFilter : public QObject {
 public:
  // Watches `box` (for the moment it is shown) and is installed on what takes
  // its input too.
  explicit FirstMomentFilter(QObject& box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QObject& box_;
  QElapsedTimer shown_;
};

}  // namespace deckweld

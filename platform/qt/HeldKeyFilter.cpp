#include "platform/qt/HeldKeyFilter.h"

#include <QKeyEvent>

namespace deckweld {

namespace {

// One for the whole program: the release of a held key may reach one window
// (a box that then closes) and its next press another.
KeyRepeatDetector& repeats() {
  static KeyRepeatDetector detector;
  return detector;
}

}  // namespace

bool KeyRepeatDetector::isRepeat(const QEvent& event) {
  const QEvent::Type type = event.type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (type == QEvent::KeyRelease) {
    releasedKey_ = key.key();
    releasedAt_ = key.timestamp();
    return key.isAutoRepeat();
  }
  if (key.isAutoRepeat()) return true;
  // Events made without the window system's clock carry 0 and are never taken for repeats.
  const unsigned long long at = key.timestamp();
  return at != 0 && releasedAt_ != 0 && key.key() == releasedKey_ && at >= releasedAt_ &&
         at - releasedAt_ <= kRepeatGapMilliseconds;
}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (repeats().isRepeat(*event)) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace deckweld

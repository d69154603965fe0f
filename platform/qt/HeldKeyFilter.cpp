#include "platform/qt/HeldKeyFilter.h"

#include <QKeyEvent>

namespace deckweld {

bool isHeldKeyRepeat(const QEvent& event) {
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease &&
      event.type() != QEvent::ShortcutOverride)
    return false;
  return static_cast<const QKeyEvent&>(event).isAutoRepeat();
}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (isHeldKeyRepeat(*event)) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace deckweld

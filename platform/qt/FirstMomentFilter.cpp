#include "platform/qt/FirstMomentFilter.h"

#include <QInputEvent>

namespace deckweld {

FirstMomentFilter::FirstMomentFilter(QObject& box) : box_(box) {}

bool FirstMomentFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &box_ && type == QEvent::Show && !shown_.isValid()) shown_.start();
  const bool press = type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
                     type == QEvent::MouseButtonDblClick || type == QEvent::ShortcutOverride;
  // Only input from the window system counts: it carries the system's time
  // stamp, where input a program makes for itself carries 0.
  if (press && shown_.isValid() && shown_.elapsed() < kFirstMomentMilliseconds &&
      static_cast<const QInputEvent*>(event)->timestamp() != 0)
    return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace deckweld

#include "platform/qt/CarriedClickFilter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace deckweld {

namespace {

// The last release of a mouse button on any box: the first click of a double
// click ends on one box, its second click begins on the next.
struct LastRelease {
  unsigned long box = 0;
  unsigned long long at = 0;
};

LastRelease& lastRelease() {
  static LastRelease release;
  return release;
}

// Boxes are told apart by number: one box often takes the place in memory of
// the one before it.
unsigned long nextBoxNumber() {
  static unsigned long number = 0;
  return ++number;
}

}  // namespace

bool isCarriedClick(unsigned long box, unsigned long long pressAt, unsigned long releasedOn,
                    unsigned long long releasedAt, int doubleClickInterval) {
  if (pressAt == 0 || releasedAt == 0 || releasedOn == 0 || releasedOn == box) return false;
  return pressAt >= releasedAt && pressAt - releasedAt < static_cast<unsigned long long>(doubleClickInterval);
}

CarriedClickFilter::CarriedClickFilter() : box_(nextBoxNumber()) {}

bool CarriedClickFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonRelease) {
    lastRelease() = {box_, static_cast<const QMouseEvent*>(event)->timestamp()};
  } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    const LastRelease& before = lastRelease();
    if (isCarriedClick(box_, static_cast<const QMouseEvent*>(event)->timestamp(), before.box, before.at,
                       QGuiApplication::styleHints()->mouseDoubleClickInterval()))
      return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace deckweld

/*
 * Hands the window's pending events to Qt while long work runs.
 */
#include "platform/qt/QtEventPump.h"

#include <QCoreApplication>

namespace deckweld {

void QtEventPump::pumpEvents() { QCoreApplication::processEvents(); }

}  // namespace deckweld

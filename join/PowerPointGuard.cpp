#include "join/PowerPointGuard.h"

#include "core/ApplicationTitle.h"
#include "platform/AutomationRegistry.h"
#include "platform/Dialogs.h"

namespace deckweld {

bool IsPowerPointRunning(AutomationRegistry& automation) {
  try {
    const auto running = automation.getObject(automation::kApplicationClass);
    // Only the reference is let go; the running server is left as it is.
    return running && running->name() == automation::kApplicationName;
  } catch (...) {
    return false;
  }
}

bool WarnIfPowerPointOpen(AutomationRegistry& automation, Dialogs& dialogs) {
  if (!IsPowerPointRunning(automation)) return false;
  const MessageResult answer = dialogs.messageBox(kPowerPointOpenQuestion, MessageButtons::YesNo,
                                                  MessageIcon::None, kApplicationTitle);
  return answer != MessageResult::Yes;
}

}  // namespace deckweld

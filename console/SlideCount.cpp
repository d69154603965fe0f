/*
 * Creates an application through the registry, opens the file, reads its slide count and quits the
 * application, so no server is left running whether the count succeeds or fails.
 */
#include "console/SlideCount.h"

#include "platform/Automation.h"
#include "platform/AutomationRegistry.h"
#include "platform/Failure.h"

namespace deckweld {

int presentationSlideCount(AutomationRegistry& automation, const std::string& path) {
  const auto application = automation.createObject(automation::kApplicationClass);
  if (!application) throw Failure(ErrorNumber::CannotCreateObject);
  try {
    const auto presentation = application->presentations()->open(path, automation::msoTrue,
                                                                 automation::msoFalse, automation::msoFalse);
    const int count = presentation->slides()->count();
    application->quit();
    return count;
  } catch (...) {
    application->quit();
    throw;
  }
}

}  // namespace deckweld

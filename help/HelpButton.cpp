/*
 * Shows the fixed help text in an OK message box titled with the application title, run as a step
 * of the Help location's trap.
 */
#include "help/HelpButton.h"

#include "core/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "platform/Dialogs.h"

namespace deckweld {

void showHelp(Platform& platform) {
  Trap trap(platform.dialogs, location::Help);
  trap.step(100, [&] {
    platform.dialogs.messageBox(kHelpMessage, MessageButtons::Ok, MessageIcon::None, kApplicationTitle);
  });
}

}  // namespace deckweld

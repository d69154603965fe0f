/*
 * Handles the help button: shows the help message in an OK-only box under the application title,
 * with any failure reported at step 100 of the help location.
 */
#include "samples/HelpButton.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorReport.h"
#include "app/Locations.h"
#include "platform/Dialogs.h"

namespace deckweld {

void PushButton3_Click(Platform& platform) {
  Trap trap(platform.dialogs, location::Help);
  trap.step(100, [&] {
    platform.dialogs.messageBox(kHelpMessage, MessageButtons::Ok, MessageIcon::None, kApplicationTitle);
  });
}

}  // namespace deckweld

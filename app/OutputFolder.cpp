/*
 * Saves the output folder box's text to the settings, and fills the box from a folder picker that
 * starts at the folder chosen last. The browse steps run under a trap for the browse location.
 */
#include "app/OutputFolder.h"

#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/WindowControls.h"
#include "scan/FolderPicker.h"

namespace deckweld {

void rememberOutputFolder(Platform& platform) {
  platform.settings.write(settings::kApp, settings::kSection, settings::kText1, platform.outputFolder.text());
}

void browseForOutputFolder(Platform& platform) {
  Trap trap(platform.dialogs, location::BrowseOutput);
  std::string startFolder;
  std::string chosen;
  trap.step(100, [&] {
    startFolder = platform.settings.read(settings::kApp, settings::kSection, settings::kLastFolderDot, "");
  });
  trap.step(100, [&] { chosen = BrowseForFolder(platform.dialogs, kBrowseTitle, startFolder); });
  // An empty choice ends the browse, leaving both the box and the stored last folder as they were.
  if (trap.test(102, [&] { return chosen.empty(); })) return;

  trap.step(104, [&] {
    platform.settings.write(settings::kApp, settings::kSection, settings::kLastFolderDot, chosen);
  });
  // The separator is added only when it is missing: "/home/a" becomes "/home/a/", while "/" stays
  // as it is.
  if (trap.test(104, [&] { return chosen.back() != kSeparator; })) {
    trap.step(106, [&] { platform.outputFolder.setText(chosen + kSeparator); });
  } else {
    trap.step(108, [&] { platform.outputFolder.setText(chosen); });
  }
}

}  // namespace deckweld

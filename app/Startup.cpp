#include "app/Startup.h"

#include "core/ApplicationTitle.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "platform/AutomationRegistry.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/SettingsStore.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

constexpr std::size_t kTitleLimit = 40;

std::string inProgramFolder(FileSystem& files, const std::string& relative) {
  return CollapseBackslashes(files.programFolder() + kSeparator + relative);
}

// Step 134. The default is the desktop folder; when that cannot be had, the
// failure is reported and a stored value is still shown.
void fillOutputFolder(Platform& platform, Trap& trap) {
  std::string desktop;
  const bool haveDefault = trap.step(134, [&] { desktop = GetDesktopFolder(platform.files); });
  trap.step(134, [&] {
    if (haveDefault) {
      platform.outputFolder.setText(
          platform.settings.read(settings::kApp, settings::kSection, settings::kText1, desktop));
      return;
    }
    // NUL cannot come from the text box, so it marks a missing key.
    const std::string missing(1, '\0');
    const std::string stored =
        platform.settings.read(settings::kApp, settings::kSection, settings::kText1, missing);
    if (stored != missing) platform.outputFolder.setText(stored);
  });
}

}  // namespace

std::string applicationTitleFor(const std::string& productName) {
  std::string title = productName;
  do {
    const auto blank = title.rfind(' ');
    if (blank == std::string::npos) break;
    title.erase(blank);
  } while (title.size() > kTitleLimit);
  return title;
}

void SetApplicationTitle(StartupWindow& window) {
  window.setApplicationTitle(applicationTitleFor(kProductName));
}

void ApplySkin(FileSystem& files, StartupWindow& window) {
  const std::string folder = inProgramFolder(files, kSkinFolder);
  const auto found = files.listFiles(folder, kSkinFile);
  if (found.empty()) return;
  window.applySkin(CollapseBackslashes(folder + kSeparator + found.front()));
}

bool CheckPowerPointInstalled(AutomationRegistry& automation, Dialogs& dialogs) {
  bool wasRunning = false;
  try {
    wasRunning = automation.getObject(automation::kApplicationClass) != nullptr;
  } catch (...) {
  }
  try {
    // Only whether it can be created counts. A server started for this test
    // ends when let go, as one started by automation alone does; otherwise
    // the guard of the first join would take it for a server in use.
    if (const auto created = automation.createObject(automation::kApplicationClass)) {
      if (!wasRunning) {
        try {
          created->quit();
        } catch (...) {
        }
      }
      return true;
    }
  } catch (...) {
  }
  try {
    dialogs.messageBox(kNotInstalledMessage, MessageButtons::Ok, MessageIcon::None, kApplicationTitle);
  } catch (...) {
  }
  return false;
}

StartupOutcome runStartup(Platform& platform, StartupWindow& window,
                          const std::vector<StartupStep>& beforeCaption) {
  Trap trap(platform.dialogs, location::FormLoad);

  trap.step(100, [&] { ApplySkin(platform.files, window); });

  std::string pointerImage;
  if (trap.test(104, [&] {
        pointerImage = inProgramFolder(platform.files, kPointerImageFile);
        return FileExists(platform.files, pointerImage);
      })) {
    trap.step(106, [&] { window.loadPointerImage(pointerImage); });
  }

  for (const auto& step : beforeCaption) step(platform, trap);

  trap.step(126, [&] {
    window.setCaption(kProductName);
    SetApplicationTitle(window);
  });

  trap.step(128, [&] { window.addListColumn(kListColumnHeading); });
  trap.step(130, [&] { window.setListColumnWidth(1, kListColumnTwips); });

  bool installed = true;
  trap.step(132, [&] { installed = CheckPowerPointInstalled(platform.automation, platform.dialogs); });
  if (!installed) return StartupOutcome::Ended;

  fillOutputFolder(platform, trap);
  return StartupOutcome::Ready;
}

}  // namespace deckweld

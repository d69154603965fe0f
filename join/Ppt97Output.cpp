#include "join/Ppt97Output.h"

#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "platform/Failure.h"
#include "platform/SettingsStore.h"

namespace deckweld {

bool ppt97OutputWanted(SettingsStore& settings) {
  return settings.read(settings::kApp, settings::kSection, settings::kPpt97Output, "0") == "1";
}

void setPpt97Output(SettingsStore& settings, bool wanted) {
  settings.write(settings::kApp, settings::kSection, settings::kPpt97Output, wanted ? "1" : "0");
}

void finishJoinOutput(SettingsStore& settings, FileSystem& files, const LegacyOffice& office,
                      const std::string& output) {
  // LibreOffice and its folders go with the join, also when converting fails.
  struct EndJoin {
    const LegacyOffice& office;
    ~EndJoin() {
      try {
        if (office.endJoin) office.endJoin();
      } catch (...) {
        // Letting LibreOffice go never fails the join.
      }
    }
  } endJoin{office};
  if (!ppt97OutputWanted(settings) || !FileExists(files, output)) return;
  if (!office.toPpt97) throw Failure(ErrorNumber::AutomationUnspecified, kPpt97NeedsLibreOffice);
  office.toPpt97(output);
}

}  // namespace deckweld

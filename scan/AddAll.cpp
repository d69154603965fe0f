/*
 * Runs the add-all command as a chain of trapped steps: ask for the extension and remember it, ask
 * for a folder and remember it, collect that folder and every folder below it, then list the
 * matching files in each one and add them. The step number passed to the trap names where a
 * failure is reported. Each early return comes before the hourglass pointer is set, so there is
 * nothing to reset.
 */
#include "scan/AddAll.h"

#include <vector>

#include "core/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/FileList.h"
#include "core/Locations.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/WindowControls.h"
#include "scan/FileEnumeration.h"
#include "scan/FolderPicker.h"

namespace deckweld {

std::string addAllPrompt() {
  // Each "\r" is shown as its own line break, so the two leave a blank line between the prompt and
  // its hint.
  return std::string("Enter file extension to load:") + "\r\r" +
         "(* for all files, txt for all txt files, doc for all doc files, etc.)";
}

void addAllFilesInFolder(Platform& platform) {
  Trap trap(platform.dialogs, location::AddAll);
  SettingsStore& settings = platform.settings;

  std::string extension;
  trap.step(100, [&] {
    const std::string remembered =
        settings.read(settings::kApp, settings::kSection, settings::kExtension, kDefaultExtension);
    extension = platform.dialogs.inputBox(addAllPrompt(), kApplicationTitle, remembered);
  });
  // The answer is kept even when the command goes no further.
  trap.step(100, [&] {
    if (!extension.empty())
      settings.write(settings::kApp, settings::kSection, settings::kExtension, extension);
  });
  // An empty extension ends the command here, and nothing was stored for it at the step before.
  if (trap.test(102, [&] { return extension.empty(); })) return;

  std::string folder;
  trap.step(104, [&] {
    const std::string lastFolder =
        settings.read(settings::kApp, settings::kSection, settings::kLastFolder, "");
    folder = BrowseForFolder(platform.dialogs, kAddAllFolderTitle, lastFolder);
  });
  if (trap.test(106, [&] { return folder.empty(); })) return;

  std::string chosen;
  trap.step(333, [&] { chosen = folder; });
  trap.step(334, [&] { settings.write(settings::kApp, settings::kSection, settings::kLastFolder, chosen); });

  trap.step(112, [&] { platform.pointer.setPointer(Pointer::Hourglass); });

  // The root comes back as "/" and is seeded as "//"; the list gets single
  // separators because every added path is collapsed.
  std::vector<std::string> folders;
  trap.step(114, [&] { folders.push_back(chosen + "/"); });
  trap.step(116, [&] { GetSubDirectories2016(platform, folders, true); });

  // An extension of "*" gives "*.*", and "txt" gives "*.txt".
  const std::string pattern = "*." + extension;
  for (const auto& entry : folders) {
    std::string bare;
    // Every entry ends in "/", so this removes exactly that separator: "/a/b/" becomes "/a/b".
    trap.step(120, [&] { bare = entry.substr(0, entry.size() - 1); });
    std::vector<std::string> names;
    trap.step(122, [&] { names = GetFileList(platform.files, bare, pattern); });
    for (const auto& name : names) {
      trap.step(130, [&] { AddScannedFile(platform.files, platform.list, bare, name); });
    }
  }

  trap.step(136, [&] { platform.pointer.setPointer(Pointer::Default); });
}

}  // namespace deckweld

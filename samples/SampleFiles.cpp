/*
 * Records the sample folder's file paths as one scrambled, bar-joined setting and reads them back
 * into the window's file list. sampleListText joins the paths, and BuildSampleList scrambles and
 * stores them. LoadSampleFiles unscrambles the setting, splits it with splitList and adds each
 * path that exists and is not yet listed. The command and the start-up steps both wrap this work
 * in a Trap, so a failure is reported at its step.
 */
#include "samples/SampleFiles.h"

#include <vector>

#include "core/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/FileList.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "samples/SampleScrambler.h"
#include "scan/FileEnumeration.h"

namespace deckweld {

namespace {

std::string readSnapshot(SettingsStore& settings, const std::string& defaultValue) {
  return settings.read(settings::kApp, settings::kSection, settings::kSnapshot, defaultValue);
}

// Split at every "|": empty text gives no parts, empty parts between
// separators are kept.
std::vector<std::string> splitList(const std::string& text) {
  // For example "a||b" gives "a", "" and "b", and "a|" gives "a" and a final empty part.
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

}  // namespace

std::string sampleFolder(FileSystem& files) {
  return files.programFolder() + kSeparator + kSamplesFolderName;
}

std::string sampleListText(FileSystem& files) {
  const std::string folder = sampleFolder(files);
  std::string list;
  for (const std::string& name : GetFileList(files, folder, "*.*")) list += folder + kSeparator + name + "|";
  // Drops the bar after the last path, so "S/x|S/y|" becomes "S/x|S/y".
  if (!list.empty()) list.pop_back();
  return list;
}

void BuildSampleList(FileSystem& files, SettingsStore& settings, EventPump& events) {
  const std::string scrambled = ScrambleText(events, sampleListText(files), kSampleListKey);
  settings.write(settings::kApp, settings::kSection, settings::kSnapshot, scrambled);
}

void BuildSampleList(Platform& platform) {
  BuildSampleList(platform.files, platform.settings, platform.events);
}

void LoadSampleFiles(Platform& platform, ListControl& list) {
  // When nothing was stored, the default text is unscrambled as well, and whatever parts it yields
  // are added only if they exist as files.
  const std::string plain =
      UnscrambleText(platform.events, readSnapshot(platform.settings, kMissingSampleList), kSampleListKey);
  for (const std::string& path : splitList(plain)) {
    // The existing-and-unlisted check also keeps out a path that is recorded twice.
    if (FileExists(platform.files, path) && !IsFileInList(list, path)) AddFileToList(list, path);
  }
  const MessageResult answer = platform.dialogs.messageBox(kOpenSampleFolderQuestion, MessageButtons::YesNo,
                                                           MessageIcon::None, kApplicationTitle);
  if (answer == MessageResult::Yes) {
    // The folder itself, with its trailing separator; no command line is built.
    const std::string folder = sampleFolder(platform.files) + kSeparator;
    Dialogs& dialogs = platform.dialogs;
    // The answer may come after this function returns, so the folder is copied into the callback;
    // dialogs is held by reference and must outlive it.
    platform.shell.openFolder(folder, [&dialogs, folder](OpenAnswer opened) {
      // Answering Yes and then seeing nothing would leave the user guessing.
      if (opened != OpenAnswer::Opened)
        dialogs.messageBox(kSampleFolderNotOpened + folder, MessageButtons::Ok, MessageIcon::None,
                           kApplicationTitle);
    });
  }
}

void addSampleFilesToList(Platform& platform) {
  Trap trap(platform.dialogs, location::LoadSamples);
  trap.step(100, [&] { LoadSampleFiles(platform, platform.list); });
}

void BuildSampleListAtStartup(Platform& platform, Trap& trap) {
  trap.step(108, [&] {
    // Reads with an empty default, so a list that was never stored counts as empty and gets built.
    if (readSnapshot(platform.settings, "").empty()) BuildSampleList(platform);
  });
  trap.step(124, [&] {
    if (readSnapshot(platform.settings, "").empty()) BuildSampleList(platform);
  });
}

}  // namespace deckweld

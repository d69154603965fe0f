// The sample presentations that come with the program: the list of their paths
// recorded (scrambled) at the first start, the Load Sample/Example Files command
// that adds them to the file list and offers to show their folder, and the
// start-up steps that build the list when it is missing.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace deckweld {

class EventPump;
class FileSystem;
class ListControl;
class SettingsStore;
class Trap;

inline constexpr const char* kSamplesFolderName = "Samples";
// What the loader reads when the list was never stored (the store's text of false).
inline constexpr const char* kMissingSampleList = "False";
inline constexpr const char* kOpenSampleFolderQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that you can "
    "view "
    "them before working with them)?";

// Told when the desktop has no file browser to show the sample folder with
// (followed by the folder).
inline constexpr const char* kSampleFolderNotOpened =
    "The sample folder could not be opened: no file browser is set up on this computer. The sample files are "
    "in:\r\n";

// Program folder + "/Samples".
std::string sampleFolder(FileSystem& files);

// The plain sample list: the full path of every file in the sample folder, in
// listing order, joined with "|"; empty when there is none.
std::string sampleListText(FileSystem& files);

// Stores the scrambled sample list under "Snapshot" (also when it is empty).
void BuildSampleList(FileSystem& files, SettingsStore& settings, EventPump& events);
void BuildSampleList(Platform& platform);

// Adds every recorded sample that exists and is not listed yet, in recorded
// order, then asks whether to open the sample folder and opens it on Yes.
// Failures reach the caller.
void LoadSampleFiles(Platform& platform, ListControl& list);

// Load Sample/Example Files: LoadSampleFiles on the window's list; a failure is
// reported at step 100.
void addSampleFilesToList(Platform& platform);

// Start-up steps 108 and 124: build the sample list when "Snapshot" is empty,
// and once more when it is still empty. Runs with the start-up's trap.
void BuildSampleListAtStartup(Platform& platform, Trap& trap);

}  // namespace deckweld

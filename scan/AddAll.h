// Add All PowerPoint File(s) In Folder (PushButton4): asks for an extension and
// a folder, both remembered, and adds every file of that extension found in
// the folder and all folders below it.
#pragma once

#include <string>

namespace deckweld {

struct Platform;

inline constexpr const char* kDefaultExtension = "ppt";
inline constexpr const char* kAddAllFolderTitle = "Please select folder:";

// The input box's prompt.
std::string addAllPrompt();

void addAllFilesInFolder(Platform& platform);

}  // namespace deckweld

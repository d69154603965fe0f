// Files named when the program starts (`deckweld FILE...`, a file manager's
// "Open With"): each passes the checks of the Add PowerPoint File(s) dialog
// before it joins the list, and the ones that cannot be added are named in one
// message instead of failing later, at join time.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

struct Platform;

inline constexpr const char* kNamedFilesRefused = "These files were not added to the list:";
inline constexpr const char* kNoSuchFile = "no such file";
inline constexpr const char* kNotAPresentation = "not a PowerPoint file";

// Why a named file cannot be added (kNoSuchFile, kNotAPresentation), or empty
// text when it can: the dialog lists existing files only, under its
// PowerPoint Files filter (*.p*); OpenDocument presentations (*.odp) pass too.
std::string refusalFor(Platform& platform, const std::string& path);

// Adds the named paths in order: a file that passes refusalFor as it is
// given, a folder by every file of its tree (as a dropped folder). Then, when
// any was refused, one message box names each with its reason.
void addNamedFiles(Platform& platform, const std::vector<std::string>& paths);

}  // namespace deckweld

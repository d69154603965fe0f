// BrowseForFolder: the folder picker both folder commands use.
#pragma once

#include <string>

namespace deckweld {

class Dialogs;

// Shows the modal folder dialog with title, opening at startFolder when it
// exists. Returns the chosen folder's full path (the root as "/", every other
// folder without a trailing separator), or empty text when the user cancels.
std::string BrowseForFolder(Dialogs& dialogs, const std::string& title, const std::string& startFolder);

}  // namespace deckweld

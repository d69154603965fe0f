#include "scan/FolderPicker.h"

#include "platform/Dialogs.h"

namespace deckweld {

std::string BrowseForFolder(Dialogs& dialogs, const std::string& title, const std::string& startFolder) {
  try {
    std::string chosen = dialogs.pickFolder(title, startFolder);
    // Every folder but the root comes back without its trailing separator.
    while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    return chosen;
  } catch (...) {
    // A dialog that cannot give a path counts as a cancel.
    return {};
  }
}

}  // namespace deckweld

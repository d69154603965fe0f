// The two commands beside the list: Add PowerPoint File(s) (PushButton1) and
// Clear List (PushButton6).
#pragma once

#include <string>

namespace deckweld {

struct Platform;

inline constexpr const char* kAddFilesTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr const char* kAddFilesFilter = "PowerPoint Files (*.p*)|*.p*|All Files (*.*)|*.*|";
// Long names, Explorer style, multiple selection, read-only box ticked.
inline constexpr long kAddFilesFlags = 2621953;
inline constexpr int kAddFilesMaxFileSize = 30000;

// The message for a selection that does not fit the dialog's result buffer.
std::string tooManyFilesMessage();

// Add PowerPoint File(s): one chosen file is added as the dialog returns it;
// several are added as folder + "/" + name with separators collapsed.
void addFilesFromDialog(Platform& platform);

// Clear List: empties the list unless the window is busy.
void clearList(Platform& platform);

}  // namespace deckweld

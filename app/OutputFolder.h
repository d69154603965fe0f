// The output folder: the text box Text1, remembered on every change, and the
// browse button "..." (PushButton12) that fills it from the folder picker.
#pragma once

#include "platform/Platform.h"

namespace deckweld {

inline constexpr const char* kBrowseTitle = "Please select folder:";

// Stores the box's text under "Text1". No trap: a failing write reaches the caller.
void rememberOutputFolder(Platform& platform);

// Browses for the output folder, starting where the last browse ended, and
// shows the choice with a trailing "/" (the root stays "/").
void browseForOutputFolder(Platform& platform);

}  // namespace deckweld

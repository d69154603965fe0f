// The Help button: one fixed message naming the kinds of presentation files
// the join accepts.
#pragma once

#include "platform/Platform.h"

namespace deckweld {

inline constexpr const char* kHelpMessage =
    "This program works with PowerPoint Presentations like .ppt and .pptx but not PowerPoint Shows like .pps";

// Shows the message (OK, no icon, the application title); a failure is
// reported at step 100.
void showHelp(Platform& platform);

}  // namespace deckweld

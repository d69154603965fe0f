// The end message's offers to the desktop: opening the output with the
// desktop's program for it and showing its folder in the file browser. When
// the desktop cannot, one message says so and names the output's path.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/Shell.h"

namespace deckweld {

// What is said when the desktop answered `answer` to the offer (nothing when
// it opened): the text, then the output's path on a line of its own.
// outputName: the output's name in place of joined.ppt.
std::string openOutputRefusal(OpenAnswer answer, const std::string& output, const std::string& outputName);
std::string showFolderRefusal(OpenAnswer answer, const std::string& output);

// Both ask the desktop and return at once; a refusal that comes later is said
// when it comes.
void openOutput(Platform& platform, const std::string& output, const std::string& outputName);
void showOutputFolder(Platform& platform, const std::string& output);

}  // namespace deckweld

// Texts the join shows besides those of its steps.
#pragma once

#include <string>

namespace deckweld {

// A second join into an output folder while one is writing there, from this
// window, another one or deckweld-join: it is refused before it touches
// anything, so that joined.ppt never mixes the slides of both.
inline constexpr const char* kOutputFolderBusyMessage =
    "Another join is writing to this folder. Please wait until it has finished, or select another folder.";

// What has the name of the output's lock file is not one this program made
// (a link, a folder, a device, a file with other names, another user's or a
// large one): nothing is written through it, and the join does not start.
inline std::string lockRefusedMessage(const std::string& why) {
  return "The join did not start: " + why + ". Please remove it, or select another folder.";
}

}  // namespace deckweld

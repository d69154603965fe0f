// Texts the join shows besides those of its steps.
#pragma once

namespace deckweld {

// A second join into an output folder while one is writing there, from this
// window, another one or deckweld-join: it is refused before it touches
// anything, so that joined.ppt never mixes the slides of both.
inline constexpr const char* kOutputFolderBusyMessage =
    "Another join is writing to this folder. Please wait until it has finished, or select another folder.";

}  // namespace deckweld

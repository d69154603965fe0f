// deckweld-join's answer to SIGINT, SIGTERM and SIGHUP, taken by a thread of
// its own. A first SIGINT or SIGTERM asks the join to stop after the file it
// is joining; a second one, or SIGHUP, ends the process at once: the
// program's own clean-up, then every undo registered with EndAtOnce
// (temporary files, the old output set aside), status 128 + the signal.
// Ending at once says so in one line on standard error and nothing more: the
// join cut short would otherwise report LibreOffice, ended under it, as the
// file's failure.
#pragma once

#include <functional>

namespace deckweld {

inline constexpr const char* kEndedAtOnceMessage = "Ended at once by a signal.\n";

// Call before any other thread starts (the signals are blocked in every
// thread made afterwards). stop returns false when there is no join to stop,
// and the signal then ends the process at once. Neither function may wait
// for the main thread.
void endOnSignals(std::function<bool()> stop, std::function<void()> cleanUp);

}  // namespace deckweld

// Ending on SIGINT, SIGTERM and SIGHUP with the program's own clean-up: the
// signals are taken by a thread of their own, which runs the clean-up and
// ends the process with status 128 + the signal.
#pragma once

#include <functional>

namespace deckweld {

// Call before any other thread starts (the signals are blocked in every
// thread made afterwards). cleanUp must not wait for the main thread.
void endOnSignals(std::function<void()> cleanUp);

}  // namespace deckweld

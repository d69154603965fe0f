// The guard before a join: the join drives the presentation server as its
// only user, so a server that is already running is reported and the user
// chooses whether to go on. The guard never closes that server.
#pragma once

namespace deckweld {

class AutomationRegistry;
class Dialogs;

inline constexpr const char* kPowerPointOpenQuestion =
    "PowerPoint may be open. It is recommended that you close PowerPoint first.\r"
    "Use Ctrl+Alt+Del > Task Manager > POWERPNT.EXE if necessary.\r\n\r\n"
    "Would you like to proceed anyway?";

// True when a running server can be attached to and answers with exactly the
// name "Microsoft PowerPoint". Never fails.
bool IsPowerPointRunning(AutomationRegistry& automation);

// True when the join must not start: a server runs and the user answered No
// (or closed the question). False when none runs or the user answered Yes.
bool WarnIfPowerPointOpen(AutomationRegistry& automation, Dialogs& dialogs);

}  // namespace deckweld

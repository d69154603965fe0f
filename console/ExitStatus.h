// deckweld-join's exit status, which scripts read to know what the join made.
#pragma once

#include <string>

#include "join/JoinDriver.h"

namespace deckweld {

namespace ExitStatus {
constexpr int JoinedWhole = 0;       // joined.ppt written, every file joined, no error report
constexpr int NoOutput = 1;          // no joined.ppt written by this run (any old one is as it was)
constexpr int WrongCommandLine = 2;  // nothing tried
constexpr int JoinedInPart = 3;      // joined.ppt written, at least one error report shown
}  // namespace ExitStatus

int exitStatusOf(JoinOutcome outcome, const JoinSummary& summary);

// "N of M files joined": the line printed when the join was only in part.
std::string joinedCountLine(const JoinSummary& summary);

}  // namespace deckweld

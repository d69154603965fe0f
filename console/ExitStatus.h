// deckweld-join's exit status, which scripts read to know what the join made.
#pragma once

#include <string>

#include "join/JoinDriver.h"

namespace deckweld {

namespace ExitStatus {
constexpr int JoinedWhole = 0;       // joined.ppt written with every file whole in it, no error report
constexpr int NoOutput = 1;          // no joined.ppt written by this run (any old one is as it was)
constexpr int WrongCommandLine = 2;  // nothing tried
constexpr int JoinedInPart = 3;      // joined.ppt written, a file not wholly in it or a report shown
constexpr int Stopped = 4;           // stopped by SIGINT or SIGTERM; joined.ppt holds the files joined before
}  // namespace ExitStatus

int exitStatusOf(JoinOutcome outcome, const JoinSummary& summary);

// "N of M files joined": the line printed when the join was only in part; N
// counts the files all of whose slides are in joined.ppt.
std::string joinedCountLine(const JoinSummary& summary);

}  // namespace deckweld

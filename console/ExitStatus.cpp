/*
 * Maps a join's outcome and summary to the exit status that scripts read, testing for no output
 * first, then a stop, then any error report or file not joined whole.
 */
#include "console/ExitStatus.h"

namespace deckweld {

int exitStatusOf(JoinOutcome outcome, const JoinSummary& summary) {
  if (outcome != JoinOutcome::Done || !summary.outputWritten) return ExitStatus::NoOutput;
  if (summary.stopped) return ExitStatus::Stopped;
  if (summary.errorReports > 0 || summary.joinedWhole < summary.files) return ExitStatus::JoinedInPart;
  return ExitStatus::JoinedWhole;
}

std::string joinedCountLine(const JoinSummary& summary) {
  return std::to_string(summary.joinedWhole) + " of " + std::to_string(summary.files) + " files joined";
}

}  // namespace deckweld

// The account of a join: what each list entry came to and what the join as a
// whole did, as the end report, the Details text, the exit status and the
// join report read it.
#pragma once

#include <string>
#include <vector>

#include "core/PathHelpers.h"  // kOutputFileName, the file a join writes
#include "join/JoinSteps.h"

namespace deckweld {

// What one list entry came to in a join: the entry as listed, what its
// operation did to the output, and the first error report shown meanwhile.
struct EntryAccount {
  std::string source;
  EntryResult result;
  std::string firstReport;
  // Every error report shown while it ran (the first is firstReport): the
  // slides its file left out, one report each, and what else went wrong.
  std::vector<std::string> reports{};
  double seconds = 0;  // how long its operation took
};

// Why an entry is not wholly in the output, on one line: what its operation
// found, else the first error report shown while it ran, else the shortfall.
std::string reasonNotWhole(const EntryAccount& entry, const std::string& outputName = kOutputFileName);

// The description of the error report that ends a join which wrote the
// output without every file in it: the heading, then one line per file with
// its reason; files passed over for one reason follow under it, given once.
inline constexpr const char* kNotJoinedHeading = "These files are not (wholly) in joined.ppt:";
// outputName: the name the output is written under, in place of joined.ppt
// in this text and the two below.
std::string notJoinedDescription(const std::vector<const EntryAccount*>& missing,
                                 const std::string& outputName = kOutputFileName);

// What the last join that ran did, for callers that report more than the
// message (the command line's exit status).
struct JoinSummary {
  int files = 0;                   // list entries handed to the join
  int joinedWhole = 0;             // entries all of whose slides are in the output written
  unsigned long errorReports = 0;  // error reports shown from the first test to the end
  bool outputWritten = false;      // "Done.": the output path holds a file this join wrote
  bool stopped = false;            // asked to stop, it ended before the last entry

  // For the join report: the output path once it is known, the slides of
  // the output written (0 when none was), and each entry handed to the
  // join, in order.
  std::string output;
  int outputSlides = 0;
  std::vector<EntryAccount> entries;
};

// text, which names joined.ppt, for an output named outputName instead.
std::string withOutputName(std::string text, const std::string& outputName);

}  // namespace deckweld

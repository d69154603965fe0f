// Start Joining (PushButton2): checks that there is something to join and a
// folder to put it in, asks the guard, sets the old output aside and hands the
// file list to the join one entry at a time, showing progress, then names
// every file that is not wholly in the output and says whether this join
// wrote one.
#pragma once

#include <string>
#include <vector>

#include "core/PathHelpers.h"  // kOutputFileName, the file a join writes
#include "join/JoinSteps.h"
#include "platform/Platform.h"

namespace deckweld {

inline constexpr const char* kNoFilesMessage = "No files added.";
inline constexpr const char* kFolderMissingMessage = "Folder does not exist. Please select another folder.";
inline constexpr const char* kDoneMessage = "Done.";
inline constexpr const char* kProgressIdleText = "Progress Bar";
inline constexpr const char* kProcessingPrefix = "Processing: ";

// "Join failed. Please email " + support address + " a screenshot of this
// message if you have any questions."
std::string joinFailedMessage();

// What one list entry came to in a join: the entry as listed, what its
// operation did to the output, and the first error report shown meanwhile.
struct EntryAccount {
  std::string source;
  EntryResult result;
  std::string firstReport;
};

// The description of the error report that ends a join which wrote the
// output without every file in it: the heading, then one line per file with
// its reason; files passed over for one reason follow under it, given once.
inline constexpr const char* kNotJoinedHeading = "These files are not (wholly) in joined.ppt:";
std::string notJoinedDescription(const std::vector<const EntryAccount*>& missing);

// The end message of a join that wrote the output without every file in it:
// "Done." and, on a line of its own, how many files are wholly in it.
std::string joinedInPartMessage(int joined, int files);

// The progress value before entry i of c: the integer part of (i / c) * 100,
// divided first, in double precision. Fails with 11 when c is 0.
int progressPercent(int i, int c);

// How a press of Start Joining ended.
enum class JoinOutcome {
  AlreadyRunning,  // a join was running; the press did nothing
  Refused,         // nothing to join, no output folder, or the user said No
  Done,            // the join wrote the output file (perhaps without every file in it)
  Failed,          // the join ran and wrote no output file
};

// What the last join that ran did, for callers that report more than the
// message (the command line's exit status).
struct JoinSummary {
  int files = 0;                   // list entries handed to the join
  int joinedWhole = 0;             // entries all of whose slides are in the output written
  unsigned long errorReports = 0;  // error reports shown from the first test to the end
  bool outputWritten = false;      // "Done.": the output path holds a file this join wrote
};

class JoinDriver {
 public:
  explicit JoinDriver(Platform& platform, JoinSteps* steps = nullptr) : platform_(platform), steps_(steps) {}

  // The operations each entry is handed to. Without them, each entry's call
  // fails with 429 and is reported.
  void setSteps(JoinSteps* steps) { steps_ = steps; }

  // True from the first test of a join until its end; a click meanwhile does nothing.
  bool joinRunning() const { return joinRunning_; }

  JoinOutcome startJoining();

  // The last press that got past the running test; zeros before any.
  const JoinSummary& lastJoin() const { return summary_; }

 private:
  JoinOutcome join();
  JoinSteps& steps() const;

  Platform& platform_;
  JoinSteps* steps_;
  bool joinRunning_ = false;
  JoinSummary summary_;
};

}  // namespace deckweld

// Start Joining (PushButton2): checks that there is something to join and a
// folder to put it in, asks the guard, removes the old output and hands the
// file list to the join one entry at a time, showing progress, then says
// whether an output file now exists.
#pragma once

#include <string>

#include "join/JoinSteps.h"
#include "platform/Platform.h"

namespace deckweld {

inline constexpr const char* kNoFilesMessage = "No files added.";
inline constexpr const char* kFolderMissingMessage = "Folder does not exist. Please select another folder.";
inline constexpr const char* kDoneMessage = "Done.";
inline constexpr const char* kOutputFileName = "joined.ppt";
inline constexpr const char* kProgressIdleText = "Progress Bar";
inline constexpr const char* kProcessingPrefix = "Processing: ";

// "Join failed. Please email " + support address + " a screenshot of this
// message if you have any questions."
std::string joinFailedMessage();

// The progress value before entry i of c: the integer part of (i / c) * 100,
// divided first, in double precision. Fails with 11 when c is 0.
int progressPercent(int i, int c);

// How a press of Start Joining ended.
enum class JoinOutcome {
  AlreadyRunning,  // a join was running; the press did nothing
  Refused,         // nothing to join, no output folder, or the user said No
  Done,            // the output file exists after the join
  Failed,          // the join ran and no output file exists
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

 private:
  JoinOutcome join();
  JoinSteps& steps() const;

  Platform& platform_;
  JoinSteps* steps_;
  bool joinRunning_ = false;
};

}  // namespace deckweld

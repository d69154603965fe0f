// Start Joining (PushButton2): checks that there is something to join and a
// folder to put it in, asks the guard, sets the old output aside and hands the
// file list to the join one entry at a time, showing progress, then names
// every file that is not wholly in the output and says whether this join
// wrote one.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "join/JoinAccount.h"
#include "join/JoinSteps.h"
#include "platform/Platform.h"

namespace deckweld {

inline constexpr const char* kNoFilesMessage = "No files added.";
inline constexpr const char* kFolderMissingMessage = "Folder does not exist. Please select another folder.";
inline constexpr const char* kDoneMessage = "Done.";
inline constexpr const char* kProgressIdleText = "Progress Bar";
inline constexpr const char* kProcessingPrefix = "Processing: ";
// The buttons the end message of a join that wrote the output offers beside OK.
inline constexpr const char* kOpenOutputButton = "Open joined.ppt";
inline constexpr const char* kShowInFolderButton = "Show in Folder";
// Offered beside them only when a file was changed or not wholly joined.
inline constexpr const char* kDetailsButton = "Details";
// Said when the desktop could not do what one of them offered; the output's
// path follows on a line of its own (join/OutputOnDesktop.h).
inline constexpr const char* kNoProgramForOutputMessage =
    "No program was found to open joined.ppt. It is in the output folder.";
inline constexpr const char* kNoPresentationProgramMessage =
    "No presentation program is installed to open joined.ppt. It is in the output folder.";
inline constexpr const char* kNoFileBrowserMessage = "No file browser was found to show the output folder.";
// Asked when the user wants a running join to stop (Escape in the window).
inline constexpr const char* kStopQuestion = "Stop joining after the current file?";

// "Join failed. Please email " + support address + " a screenshot of this
// message if you have any questions."
std::string joinFailedMessage();

// The end message of a join that wrote the output without every file in it:
// "Done." and, on a line of its own, how many files are wholly in it.
std::string joinedInPartMessage(int joined, int files, const std::string& outputName = kOutputFileName);

// The end message of a join that was stopped with the output written: that
// it was stopped, and how many files are wholly in the output.
std::string joinStoppedMessage(int joined, int files, const std::string& outputName = kOutputFileName);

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

class JoinDriver {
 public:
  explicit JoinDriver(Platform& platform, JoinSteps* steps = nullptr) : platform_(platform), steps_(steps) {}

  // The operations each entry is handed to. Without them, each entry's call
  // fails with 429 and is reported.
  void setSteps(JoinSteps* steps) { steps_ = steps; }
  // The output's name in the output folder (kOutputFileName unless set); the
  // messages that name the output use it.
  void setOutputName(std::string name) { outputName_ = std::move(name); }
  const std::string& outputName() const { return outputName_; }

  // True from the first test of a join until its end; a click meanwhile does nothing.
  bool joinRunning() const { return joinRunning_; }

  JoinOutcome startJoining();

  // Asks the running join to end after the entry it is joining: the output
  // then holds the entries joined so far. Safe from any thread; does nothing
  // when no join runs.
  void requestStop() noexcept;
  // Asks the user whether the running join should stop after the current
  // entry, and asks it to stop on Yes. False, without a question, when no
  // join runs or a stop is asked for already.
  bool askToStop();
  bool stopRequested() const { return stopRequested_; }

  // The last press that got past the running test; zeros before any.
  const JoinSummary& lastJoin() const { return summary_; }

 private:
  struct Run;
  // The steps of one join, in order.
  JoinOutcome join();
  bool checkListAndFolder(Run& run);
  bool claimOutput(Run& run);
  void prepareOutput(Run& run);
  void joinEntries(Run& run);
  EntryAccount joinEntry(Run& run, int i, const std::string& source, const std::string& readFrom,
                         bool& targetMade);
  void completeOutput(Run& run);
  void resetProgress(Run& run);
  JoinOutcome endJoin(Run& run);
  void accountFor(Run& run);
  JoinSteps& steps() const;
  // The end message of a join that wrote output, with its offers to open it
  // or its folder; the one chosen is carried out.
  void tellOutputWritten(const std::string& text, const std::string& output);

  Platform& platform_;
  JoinSteps* steps_;
  std::atomic<bool> joinRunning_ = false;
  std::atomic<bool> stopRequested_ = false;
  JoinSummary summary_;
  std::string outputName_ = kOutputFileName;
};

}  // namespace deckweld

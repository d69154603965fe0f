#include "join/JoinDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/JoinMessages.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
#include "join/JoinDetails.h"
#include "join/OutputClaim.h"
#include "join/OutputOnDesktop.h"
#include "join/PowerPointGuard.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ListControl.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

constexpr long kDivisionByZero = 11;

void tell(Dialogs& dialogs, const std::string& text) {
  dialogs.messageBox(text, MessageButtons::Ok, MessageIcon::None, kApplicationTitle);
}

// The entries whose saves were held back after the last save that was
// written: their slides never reached the output.
void forgetHeldBackSaves(std::vector<EntryAccount>& entries, const std::string& why,
                         const std::string& outputName) {
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    EntryResult& result = entry->result;
    if (result.saved && !result.heldBack) break;
    if (!result.saved) continue;
    result.saved = false;
    result.heldBack = false;
    result.reason = withOutputName("joined.ppt was not written with its slides", outputName) +
                    (why.empty() ? std::string() : ": " + why);
  }
}

// "1 of 4 files is", "2 of 4 files are": the verb goes with the files counted first.
std::string filesCounted(int counted, int files) {
  return std::to_string(counted) + " of " + std::to_string(files) + " files " + (counted == 1 ? "is" : "are");
}

}  // namespace

std::string joinedInPartMessage(int joined, int files, const std::string& outputName) {
  return std::string(kDoneMessage) + "\r\nOnly " + filesCounted(joined, files) + " wholly in " + outputName +
         ". The error report before this message names the others.";
}

std::string joinStoppedMessage(int joined, int files, const std::string& outputName) {
  return "Joining was stopped. " + filesCounted(joined, files) + " in " + outputName + ".";
}

std::string joinFailedMessage() {
  return "Join failed. Please email " + supportAddress() +
         " a screenshot of this message if you have any questions.";
}

int progressPercent(int i, int c) {
  if (c == 0) throw Failure(kDivisionByZero, "Division by zero");
  return static_cast<int>(std::floor(static_cast<double>(i) / static_cast<double>(c) * 100.0));
}

JoinSteps& JoinDriver::steps() const {
  if (steps_ == nullptr) throw Failure(ErrorNumber::CannotCreateObject);
  return *steps_;
}

void JoinDriver::requestStop() noexcept {
  if (joinRunning_) stopRequested_ = true;
}

bool JoinDriver::askToStop() {
  if (!joinRunning_ || stopRequested_) return false;
  const bool yes = platform_.dialogs.messageBox(kStopQuestion, MessageButtons::YesNo, MessageIcon::None,
                                                kApplicationTitle) == MessageResult::Yes;
  // The join may have ended while the question was up.
  if (yes) requestStop();
  return yes;
}

void JoinDriver::tellOutputWritten(const std::string& text, const std::string& output) {
  Platform& p = platform_;
  std::vector<std::string> actions = {withOutputName(kOpenOutputButton, outputName_), kShowInFolderButton};
  const bool details = joinHasDetails(summary_.entries);
  if (details) actions.push_back(kDetailsButton);
  int chosen = 0;
  // Details shows what happened to each file, then the end message again, so
  // that its offers stay within reach.
  for (;;) {
    chosen = p.dialogs.messageBoxWithActions(text, kApplicationTitle, actions);
    if (!details || chosen != 3) break;
    p.dialogs.showText(joinDetailsText(summary_.entries), kApplicationTitle);
  }
  if (chosen == 1) openOutput(p, output, outputName_);
  if (chosen == 2) showOutputFolder(p, output);
}

JoinOutcome JoinDriver::startJoining() {
  // A join already runs (this click came through its event pumping).
  if (joinRunning_) return JoinOutcome::AlreadyRunning;
  stopRequested_ = false;
  joinRunning_ = true;
  summary_ = JoinSummary{};
  const unsigned long reportsBefore = errorReportsShown();
  const JoinOutcome outcome = join();
  summary_.errorReports = errorReportsShown() - reportsBefore;
  joinRunning_ = false;
  stopRequested_ = false;
  return outcome;
}

// What one press of Start Joining works with from its checks to its end.
struct JoinDriver::Run {
  Trap& trap;
  std::optional<OutputClaim> claim;
  std::string output;   // as the user named it, for messages
  std::string writeTo;  // where every write goes: into the folder claimed
  std::vector<EntryAccount> entries;
  bool folderMoved = false;
};

// The checks, the join of every entry and the outcome, under the trap of
// Start Joining. Every refusal ends here and the click resets the flag.
JoinOutcome JoinDriver::join() {
  Trap trap(platform_.dialogs, location::StartJoining);
  Run run{trap, {}, {}, {}, {}, false};
  if (!checkListAndFolder(run) || !claimOutput(run)) return JoinOutcome::Refused;
  if (!trap.test(108, [&] { return !WarnIfPowerPointOpen(platform_.automation, platform_.dialogs); }))
    return JoinOutcome::Refused;
  prepareOutput(run);
  joinEntries(run);
  completeOutput(run);
  resetProgress(run);
  return endJoin(run);
}

// 104, 106: something to join, and a folder to put it in.
bool JoinDriver::checkListAndFolder(Run& run) {
  Platform& p = platform_;
  if (!run.trap.test(104, [&] { return p.list.count() > 0; })) {
    run.trap.step(154, [&] { tell(p.dialogs, kNoFilesMessage); });
    return false;
  }
  if (!run.trap.test(106, [&] { return IsDirectory(p.files, p.outputFolder.text()); })) {
    run.trap.step(152, [&] { tell(p.dialogs, kFolderMissingMessage); });
    return false;
  }
  return true;
}

// 107: the output is claimed once, whichever window or script starts the
// join: its folder held, its lock taken (a second join into it is refused
// before it touches anything), held to the end of this join and let go
// however it ends.
bool JoinDriver::claimOutput(Run& run) {
  Platform& p = platform_;
  if (run.trap.test(107, [&] {
        run.claim.emplace(p.files, joinOutputPath(p.outputFolder.text(), outputName_));
        return !run.claim->heldElsewhere() && run.claim->refused().empty();
      }))
    return true;
  run.trap.step(107, [&] {
    tell(p.dialogs, run.claim && !run.claim->refused().empty() ? lockRefusedMessage(run.claim->refused())
                                                               : std::string(kOutputFolderBusyMessage));
  });
  return false;
}

// 110 to 116: the hourglass, the output's path, and the old output set aside,
// not deleted: it is removed only once this join has written a new one, and
// put back otherwise.
void JoinDriver::prepareOutput(Run& run) {
  Platform& p = platform_;
  run.trap.step(110, [&] { p.pointer.setPointer(Pointer::Hourglass); });
  run.trap.step(112, [&] { run.output = outputFileIn(p.outputFolder.text(), outputName_); });
  run.trap.step(114, [&] { run.output = CollapseBackslashes(run.output); });
  run.writeTo = run.claim ? run.claim->writePath() : run.output;
  // The entries are resolved to their files first, so that each is read as
  // the file it named before anything moved.
  run.trap.step(116, [&] {
    p.events.pumpEvents();
    std::vector<std::string> listed;
    try {
      for (int i = 1; i <= p.list.count(); ++i) listed.push_back(p.list.text(i));
    } catch (...) {
      // A list that cannot be read now fails, and is reported, at its step.
      listed.clear();
    }
    if (run.claim) run.claim->setAside(listed);
  });
}

// 118 to 137: every entry in list order, the first that can make the output
// making it, each later one appended; a stop asked for, or the output's
// folder moved, ends the loop after the entry being joined.
void JoinDriver::joinEntries(Run& run) {
  Platform& p = platform_;
  Trap& trap = run.trap;
  int n = 0;
  trap.step(118, [&] { n = p.list.count(); });
  summary_.files = n;
  bool targetMade = false;
  for (int i = 1; i <= n; ++i) {
    std::string source;
    std::string readFrom;
    trap.step(120, [&] {
      source = p.list.text(i);
      // An entry naming the output reads it as it was before this join.
      readFrom = run.claim ? run.claim->sourceFor(source) : source;
    });
    trap.step(122, [&] { p.progress.setValue(progressPercent(i, p.list.count())); });
    trap.step(124, [&] { p.progress.setText(kProcessingPrefix + GetFileName(source)); });
    trap.step(126, [&] { p.events.pumpEvents(); });
    trap.step(128, [&] { p.pointer.setPointer(Pointer::Hourglass); });
    run.entries.push_back(joinEntry(run, i, source, readFrom, targetMade));
    trap.step(136, [&] { p.pointer.setPointer(Pointer::Hourglass); });
    // 137: a folder moved, removed or replaced under the join ends it, once
    // told; what it wrote goes and the old output comes back.
    if (run.claim && run.claim->folderMoved()) {
      ReportError(p.dialogs, location::StartJoining, 137, run.claim->folderMovedDescription());
      break;
    }
    // Asked to stop: the output keeps the entries joined so far and the join
    // ends as after its last entry.
    if (stopRequested_ && i < n) {
      summary_.stopped = true;
      break;
    }
  }
  run.folderMoved = run.claim && run.claim->folderMoved();
}

// 130 to 134: entry i handed to its operation, with every report it showed.
EntryAccount JoinDriver::joinEntry(Run& run, int i, const std::string& source, const std::string& readFrom,
                                   bool& targetMade) {
  Trap& trap = run.trap;
  EntryAccount entry{source.empty() ? "entry " + std::to_string(i) : source, {}, {}};
  const auto began = std::chrono::steady_clock::now();
  const ReportedFailures reported;
  if (steps_ != nullptr) steps_->beginEntry(i);
  if (trap.test(130, [&] { return !targetMade; })) {
    trap.step(132, [&] { entry.result = steps().CreateTarget(readFrom, run.writeTo); });
    // A save that wrote the output and still failed (slides of the file left
    // out and reported) has made the target all the same: the next entry is
    // appended to it, never made the target over it.
    targetMade = entry.result.saved ||
                 (run.claim ? run.claim->outputWritten() : FileExists(platform_.files, run.output));
  } else {
    trap.step(134, [&] { entry.result = steps().AppendTarget(readFrom, run.writeTo); });
  }
  if (!reported.descriptions().empty()) entry.firstReport = reported.descriptions().front();
  entry.reports = reported.descriptions();
  entry.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return entry;
}

// 138: the saves held back written and the output flushed to the disk (the
// entries whose saves were held back since the last one written are not in
// the output when that fails), then the output in its final form (a 97-2003
// file when that is chosen).
void JoinDriver::completeOutput(Run& run) {
  if (run.folderMoved) {
    // The saves held back still end in the folder, wherever it is, to be
    // removed with the rest of what this join wrote; one that fails (the
    // folder is gone) needs no report beyond the one given.
    try {
      if (steps_ != nullptr) steps_->CompleteTarget(run.writeTo);
    } catch (...) {
    }
    try {
      if (steps_ != nullptr) steps_->FinishTarget(run.writeTo);
    } catch (...) {
    }
    return;
  }
  {
    const ReportedFailures reported;
    if (!run.trap.step(138, [&] {
          if (steps_ != nullptr) steps_->CompleteTarget(run.writeTo);
        })) {
      const std::string why =
          reported.descriptions().empty() ? std::string() : reported.descriptions().front();
      forgetHeldBackSaves(run.entries, why, outputName_);
    }
  }
  run.trap.step(138, [&] {
    if (steps_ != nullptr) steps_->FinishTarget(run.writeTo);
  });
}

// 140 to 144: the pointer and the progress bar as before the join.
void JoinDriver::resetProgress(Run& run) {
  Platform& p = platform_;
  run.trap.step(140, [&] { p.pointer.setPointer(Pointer::Default); });
  run.trap.step(142, [&] { p.progress.setValue(0); });
  run.trap.step(144, [&] { p.progress.setText(kProgressIdleText); });
}

// 146 to 150: the account and the end message. Only a regular file this join
// wrote counts as its output; an old file left in place, or a folder of the
// output's name, does not.
JoinOutcome JoinDriver::endJoin(Run& run) {
  Platform& p = platform_;
  summary_.output = run.output;
  if (!run.trap.test(146, [&] {
        if (run.folderMoved) return false;
        if (run.claim) return run.claim->outputWritten();
        const auto now = p.files.identityOf(run.output);
        return now && now->regularFile;
      })) {
    summary_.entries = std::move(run.entries);
    run.trap.step(150, [&] {
      if (run.claim) run.claim->restoreOldOutput();
    });
    if (run.claim) run.claim->release();
    run.trap.step(150, [&] { tell(p.dialogs, joinFailedMessage()); });
    return JoinOutcome::Failed;
  }
  summary_.outputWritten = true;
  accountFor(run);
  run.trap.step(148, [&] {
    if (run.claim) run.claim->keepNewOutput();
  });
  // Nothing more is written: the folder is free for the next join while the
  // end message, which may stay up for long, is shown.
  if (run.claim) run.claim->release();
  run.trap.step(148, [&] {
    std::string text;
    if (summary_.stopped) {
      text = joinStoppedMessage(summary_.joinedWhole, summary_.files, outputName_);
    } else if (summary_.joinedWhole == summary_.files) {
      text = kDoneMessage;
    } else {
      text = joinedInPartMessage(summary_.joinedWhole, summary_.files, outputName_);
    }
    tellOutputWritten(text, run.output);
  });
  return JoinOutcome::Done;
}

// 147: the files that are not, or not wholly, in the output, each with its
// reason. A file is joined only when every slide of it went into a save of
// the output that succeeded.
void JoinDriver::accountFor(Run& run) {
  std::vector<const EntryAccount*> missing;
  for (const auto& entry : run.entries) {
    if (entry.result.saved) summary_.outputSlides += std::max(entry.result.slidesSaved, 0);
    if (entry.result.whole()) {
      ++summary_.joinedWhole;
    } else {
      missing.push_back(&entry);
    }
  }
  if (!missing.empty())
    ReportError(platform_.dialogs, location::StartJoining, 147, notJoinedDescription(missing, outputName_));
  summary_.entries = run.entries;
}

}  // namespace deckweld

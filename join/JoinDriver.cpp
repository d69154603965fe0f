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
#include "join/OutputFolderLock.h"
#include "join/OutputOnDesktop.h"
#include "join/OutputSetAside.h"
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

// A reason on one line, so that each file of the end report keeps its own.
std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool lineEnd = c == '\r' || c == '\n';
    if (!lineEnd) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// One of the texts below for an output named other than joined.ppt.
std::string named(std::string text, const std::string& outputName) {
  const std::string standard = kOutputFileName;
  if (outputName == standard) return text;
  for (auto at = text.find(standard); at != std::string::npos;
       at = text.find(standard, at + outputName.size()))
    text.replace(at, standard.size(), outputName);
  return text;
}

// Why an entry is not wholly in the output: what its operation found (a save
// refused without a report, a source passed over), else the first error
// report shown while it ran, else the shortfall itself.
std::string reasonOf(const EntryAccount& entry, const std::string& outputName) {
  const EntryResult& result = entry.result;
  const std::string why = oneLine(!result.reason.empty() ? result.reason : entry.firstReport);
  if (result.saved && result.sourceSlides > 0 && result.slidesSaved >= 0 &&
      result.slidesSaved < result.sourceSlides) {
    const std::string part = "only " + std::to_string(result.slidesSaved) + " of its " +
                             std::to_string(result.sourceSlides) + " slides " +
                             (result.slidesSaved == 1 ? "was" : "were") + " joined";
    return why.empty() ? part : part + ": " + why;
  }
  if (!why.empty()) return why;
  if (!result.saved) return named("joined.ppt was not saved with its slides", outputName);
  return named("its slides could not be counted in joined.ppt", outputName);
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
    result.reason = named("joined.ppt was not written with its slides", outputName) +
                    (why.empty() ? std::string() : ": " + why);
  }
}

}  // namespace

std::string notJoinedDescription(const std::vector<const EntryAccount*>& missing,
                                 const std::string& outputName) {
  std::string text = named(kNotJoinedHeading, outputName);
  // Files passed over for one reason (the converter had given up) are listed
  // under that reason, given once, after the files with reasons of their own.
  std::vector<std::string> groupReasons;
  std::vector<std::vector<std::string>> groups;
  for (const EntryAccount* entry : missing) {
    if (!entry->result.passedOver) {
      text += "\n " + entry->source + ": " + reasonOf(*entry, outputName);
      continue;
    }
    const std::string why = reasonOf(*entry, outputName);
    const auto found = std::find(groupReasons.begin(), groupReasons.end(), why);
    if (found == groupReasons.end()) {
      groupReasons.push_back(why);
      groups.push_back({entry->source});
    } else {
      groups[static_cast<std::size_t>(found - groupReasons.begin())].push_back(entry->source);
    }
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    text += "\n Passed over: " + groupReasons[g];
    for (const auto& source : groups[g]) text += "\n  " + source;
  }
  return text;
}

std::string reasonNotWhole(const EntryAccount& entry, const std::string& outputName) {
  return reasonOf(entry, outputName);
}

namespace {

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
  std::vector<std::string> actions = {named(kOpenOutputButton, outputName_), kShowInFolderButton};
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

// The checks, the join of every entry and the outcome, under the trap of
// Start Joining. Every refusal ends here and the click resets the flag.
JoinOutcome JoinDriver::join() {
  Platform& p = platform_;
  Trap trap(p.dialogs, location::StartJoining);

  if (!trap.test(104, [&] { return p.list.count() > 0; })) {
    trap.step(154, [&] { tell(p.dialogs, kNoFilesMessage); });
    return JoinOutcome::Refused;
  }
  if (!trap.test(106, [&] { return IsDirectory(p.files, p.outputFolder.text()); })) {
    trap.step(152, [&] { tell(p.dialogs, kFolderMissingMessage); });
    return JoinOutcome::Refused;
  }
  // 107: one join per output folder, whichever window or script starts it; a
  // second one is refused before it touches anything. The lock is held to the
  // end of this join and dropped however it ends.
  std::optional<OutputFolderLock> lock;
  if (!trap.test(107, [&] {
        lock.emplace(p.files, CollapseBackslashes(outputFileIn(p.outputFolder.text(), outputName_)));
        return !lock->heldElsewhere();
      })) {
    trap.step(107, [&] { tell(p.dialogs, kOutputFolderBusyMessage); });
    return JoinOutcome::Refused;
  }
  if (!trap.test(108, [&] { return !WarnIfPowerPointOpen(p.automation, p.dialogs); }))
    return JoinOutcome::Refused;

  trap.step(110, [&] { p.pointer.setPointer(Pointer::Hourglass); });
  std::string output;
  trap.step(112, [&] { output = outputFileIn(p.outputFolder.text(), outputName_); });
  trap.step(114, [&] { output = CollapseBackslashes(output); });
  // 116: the old output is set aside, not deleted: it is removed only once
  // this join has written a new one, and put back otherwise.
  // The entries are resolved to their files first, so that each is read as
  // the file it named before anything moved.
  std::optional<OutputSetAside> previous;
  trap.step(116, [&] {
    p.events.pumpEvents();
    std::vector<std::string> entries;
    try {
      for (int i = 1; i <= p.list.count(); ++i) entries.push_back(p.list.text(i));
    } catch (...) {
      // A list that cannot be read now fails, and is reported, at its step.
      entries.clear();
    }
    previous.emplace(p.files, output, lock && lock->held() ? &*lock : nullptr);
    previous->setAside(entries);
  });

  int n = 0;
  trap.step(118, [&] { n = p.list.count(); });
  summary_.files = n;
  std::vector<EntryAccount> entries;
  // The first entry that makes the output is its target; until one has, each
  // entry is tried as the target in turn.
  bool targetMade = false;
  for (int i = 1; i <= n; ++i) {
    std::string source;
    std::string readFrom;
    trap.step(120, [&] {
      source = p.list.text(i);
      // An entry naming the output reads it as it was before this join.
      readFrom = previous ? previous->sourceFor(source) : source;
    });
    trap.step(122, [&] { p.progress.setValue(progressPercent(i, p.list.count())); });
    trap.step(124, [&] { p.progress.setText(kProcessingPrefix + GetFileName(source)); });
    trap.step(126, [&] { p.events.pumpEvents(); });
    trap.step(128, [&] { p.pointer.setPointer(Pointer::Hourglass); });
    EntryAccount entry{source.empty() ? "entry " + std::to_string(i) : source, {}, {}};
    const auto began = std::chrono::steady_clock::now();
    {
      const ReportedFailures reported;
      if (steps_ != nullptr) steps_->beginEntry(i);
      if (trap.test(130, [&] { return !targetMade; })) {
        trap.step(132, [&] { entry.result = steps().CreateTarget(readFrom, output); });
        // A save that wrote the output and still failed (slides of the file
        // left out and reported) has made the target all the same: the next
        // entry is appended to it, never made the target over it.
        targetMade =
            entry.result.saved || (previous ? previous->outputWritten() : FileExists(p.files, output));
      } else {
        trap.step(134, [&] { entry.result = steps().AppendTarget(readFrom, output); });
      }
      if (!reported.descriptions().empty()) entry.firstReport = reported.descriptions().front();
      entry.reports = reported.descriptions();
    }
    entry.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    entries.push_back(std::move(entry));
    trap.step(136, [&] { p.pointer.setPointer(Pointer::Hourglass); });
    // Asked to stop: the output keeps the entries joined so far and the join
    // ends as after its last entry.
    if (stopRequested_ && i < n) {
      summary_.stopped = true;
      break;
    }
  }
  // 138: the saves held back written and the output flushed to the disk;
  // the entries whose saves were held back since the last one written are
  // not in the output when that fails.
  {
    const ReportedFailures reported;
    if (!trap.step(138, [&] {
          if (steps_ != nullptr) steps_->CompleteTarget(output);
        })) {
      const std::string why =
          reported.descriptions().empty() ? std::string() : reported.descriptions().front();
      forgetHeldBackSaves(entries, why, outputName_);
    }
  }
  // 138: the output in its final form (a 97-2003 file when that is chosen).
  trap.step(138, [&] {
    if (steps_ != nullptr) steps_->FinishTarget(output);
  });
  trap.step(140, [&] { p.pointer.setPointer(Pointer::Default); });
  trap.step(142, [&] { p.progress.setValue(0); });
  trap.step(144, [&] { p.progress.setText(kProgressIdleText); });
  // 146: only a regular file this join wrote counts; an old file left in
  // place, or a folder of the output's name, does not.
  if (trap.test(146, [&] {
        if (previous) return previous->outputWritten();
        const auto now = p.files.identityOf(output);
        return now && now->regularFile;
      })) {
    summary_.outputWritten = true;
    summary_.output = output;
    // 147: the files that are not, or not wholly, in the output, each with
    // its reason. A file is joined only when every slide of it went into a
    // save of the output that succeeded.
    std::vector<const EntryAccount*> missing;
    for (const auto& entry : entries) {
      if (entry.result.saved) summary_.outputSlides += std::max(entry.result.slidesSaved, 0);
      if (entry.result.whole()) {
        ++summary_.joinedWhole;
      } else {
        missing.push_back(&entry);
      }
    }
    if (!missing.empty()) {
      ReportError(p.dialogs, location::StartJoining, 147, notJoinedDescription(missing, outputName_));
    }
    summary_.entries = entries;
    trap.step(148, [&] {
      if (previous) previous->discard();
    });
    // Nothing more is written: the folder is free for the next join while
    // the end message, which may stay up for long, is shown.
    previous.reset();
    lock.reset();
    trap.step(148, [&] {
      std::string text;
      if (summary_.stopped) {
        text = joinStoppedMessage(summary_.joinedWhole, summary_.files, outputName_);
      } else if (summary_.joinedWhole == summary_.files) {
        text = kDoneMessage;
      } else {
        text = joinedInPartMessage(summary_.joinedWhole, summary_.files, outputName_);
      }
      tellOutputWritten(text, output);
    });
    return JoinOutcome::Done;
  }
  summary_.output = output;
  summary_.entries = std::move(entries);
  trap.step(150, [&] {
    if (previous) previous->putBack();
  });
  previous.reset();
  lock.reset();
  trap.step(150, [&] { tell(p.dialogs, joinFailedMessage()); });
  return JoinOutcome::Failed;
}

}  // namespace deckweld

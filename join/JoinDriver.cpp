#include "join/JoinDriver.h"

#include <cmath>

#include "core/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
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

}  // namespace

std::string joinFailedMessage() {
  return "Join failed. Please email " + supportAddress() + " a screenshot of this message if you have any questions.";
}

int progressPercent(int i, int c) {
  if (c == 0) throw Failure(kDivisionByZero, "Division by zero");
  return static_cast<int>(std::floor(static_cast<double>(i) / static_cast<double>(c) * 100.0));
}

JoinSteps& JoinDriver::steps() const {
  if (steps_ == nullptr) throw Failure(ErrorNumber::CannotCreateObject);
  return *steps_;
}

JoinOutcome JoinDriver::startJoining() {
  // 100: a join already runs (this click came through its event pumping).
  if (joinRunning_) return JoinOutcome::AlreadyRunning;
  joinRunning_ = true;  // 102
  const JoinOutcome outcome = join();
  joinRunning_ = false;  // 156
  return outcome;
}

// Steps 104 to 154. Every refusal ends here and the click resets the flag.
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
  if (!trap.test(108, [&] { return !WarnIfPowerPointOpen(p.automation, p.dialogs); })) return JoinOutcome::Refused;

  trap.step(110, [&] { p.pointer.setPointer(Pointer::Hourglass); });
  std::string output;
  trap.step(112, [&] { output = p.outputFolder.text() + kSeparator + kOutputFileName; });
  trap.step(114, [&] { output = CollapseBackslashes(output); });
  trap.step(116, [&] { RemoveFile(p.files, p.events, output); });

  int n = 0;
  trap.step(118, [&] { n = p.list.count(); });
  for (int i = 1; i <= n; ++i) {
    std::string source;
    trap.step(120, [&] { source = p.list.text(i); });
    trap.step(122, [&] { p.progress.setValue(progressPercent(i, p.list.count())); });
    trap.step(124, [&] { p.progress.setText(kProcessingPrefix + GetFileName(source)); });
    trap.step(126, [&] { p.events.pumpEvents(); });
    trap.step(128, [&] { p.pointer.setPointer(Pointer::Hourglass); });
    if (trap.test(130, [&] { return i == 1; })) {
      trap.step(132, [&] { steps().CreateTarget(source, output); });
    } else {
      trap.step(134, [&] { steps().AppendTarget(source, output); });
    }
    trap.step(136, [&] { p.pointer.setPointer(Pointer::Hourglass); });
  }
  // 138: the output in its final form (a 97-2003 file when that is chosen).
  trap.step(138, [&] { if (steps_ != nullptr) steps_->FinishTarget(output); });

  trap.step(140, [&] { p.pointer.setPointer(Pointer::Default); });
  trap.step(142, [&] { p.progress.setValue(0); });
  trap.step(144, [&] { p.progress.setText(kProgressIdleText); });
  if (trap.test(146, [&] { return FileExists(p.files, output); })) {
    trap.step(148, [&] { tell(p.dialogs, kDoneMessage); });
    return JoinOutcome::Done;
  }
  trap.step(150, [&] { tell(p.dialogs, joinFailedMessage()); });
  return JoinOutcome::Failed;
}

}  // namespace deckweld

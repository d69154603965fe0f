#include "join/PowerPointJoin.h"

#include <cstdlib>
#include <utility>

#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "join/References.h"
#include "join/SlideCopy.h"
#include "platform/AutomationRegistry.h"
#include "platform/Platform.h"
#include "platform/WindowControls.h"

namespace deckweld {

using namespace automation;

namespace {

bool isUnspecifiedFailure(long number) { return std::labs(number) == 2147467259L; }

// The format-1 save and its fallback: a refusal with the unspecified failure
// is repeated silently as an Open XML save (reported under the general rule
// when that fails too); any other refusal is dropped without a report.
template <class Save>
void saveWithFallback(Trap& trap, int fallbackStep, Save save) {
  try {
    save(ppSaveAsPresentation);
  } catch (...) {
    if (isUnspecifiedFailure(currentFailureNumber())) {
      trap.step(fallbackStep, [&] { save(ppSaveAsOpenXMLPresentation); });
    }
  }
}

}  // namespace

void CreateTarget(Platform& platform, const std::string& sourcePath, const std::string& targetPath) {
  Trap trap(platform.dialogs, location::CreateTarget);
  auto hourglass = [&] { platform.pointer.setPointer(Pointer::Hourglass); };
  std::shared_ptr<Application> first;
  std::shared_ptr<Application> second;

  trap.step(100, hourglass);
  trap.step(102, [&] { first = platform.automation.createObject(kApplicationClass); });
  trap.step(104, hourglass);
  trap.step(106, [&] { need(first)->setVisible(msoTrue); });
  trap.step(108, hourglass);
  trap.step(110, [&] { need(need(first)->presentations())->open(sourcePath); });
  trap.step(112, hourglass);
  trap.step(114, [&] { need(need(need(first)->activePresentation())->slides())->range()->copy(); });
  trap.step(116, hourglass);
  trap.step(118, [&] { second = platform.automation.createObject(kApplicationClass); });
  trap.step(120, hourglass);
  saveWithFallback(trap, 126,
                   [&](int format) { need(need(second)->activePresentation())->saveAs(targetPath, format); });
  trap.step(130, hourglass);
  trap.step(132, [&] { need(second)->quit(); });
  trap.step(134, hourglass);
  trap.step(136, [&] { need(first)->quit(); });
  trap.step(138, [&] {
    hourglass();
    second.reset();
    first.reset();
  });
}

void AppendTarget(Platform& platform, const std::string& sourcePath, const std::string& targetPath) {
  Trap trap(platform.dialogs, location::AppendTarget);
  auto hourglass = [&] { platform.pointer.setPointer(Pointer::Hourglass); };
  std::shared_ptr<Application> first;
  std::shared_ptr<Application> second;
  // The presentations are kept as Open returns them rather than picked by
  // position: a presentation open for any other reason can then never be
  // copied from or saved under the output path.
  std::shared_ptr<Presentation> source;
  std::shared_ptr<Presentation> target;

  trap.step(100, hourglass);
  trap.step(102, [&] { first = platform.automation.createObject(kApplicationClass); });
  trap.step(104, hourglass);
  trap.step(106, [&] { second = platform.automation.createObject(kApplicationClass); });
  trap.step(108, hourglass);
  trap.step(110, [&] { need(first)->setVisible(msoTrue); });
  // A source the presentation server gave up on, for a reason it already
  // gave in this join, is passed over without a second report.
  bool passedOver = false;
  trap.step(112, [&] {
    try {
      source = need(need(first)->presentations())->open(sourcePath, msoFalse, msoFalse, msoTrue);
    } catch (const Failure& failure) {
      if (failure.number() != ErrorNumber::OperationAborted) throw;
      passedOver = true;
    }
  });
  trap.step(114, hourglass);
  trap.step(116, [&] { need(second)->setVisible(msoTrue); });
  const bool targetOpened = trap.step(118, [&] {
    target = need(need(second)->presentations())->open(targetPath, msoFalse, msoFalse, msoTrue);
  });
  trap.step(120, hourglass);
  const bool copied = !passedOver && trap.step(122, [&] {
    if (!source || !target) throw Failure(ErrorNumber::SubscriptOutOfRange);
    CopyWithSourceFormating(platform, source, target);
  });
  trap.step(124, hourglass);
  // When the output could not be opened, or the copy had nothing to copy
  // between, saving now would replace the slides joined so far: skip it.
  if (targetOpened && copied) {
    saveWithFallback(trap, 130, [&](int format) { need(target)->saveAs(targetPath, format, msoMixed); });
  }
  trap.step(134, hourglass);
  trap.step(136, [&] { need(second)->quit(); });
  trap.step(138, hourglass);
  trap.step(140, [&] { need(first)->quit(); });
  trap.step(142, [&] {
    hourglass();
    target.reset();
    source.reset();
    second.reset();
    first.reset();
  });
}

void PowerPointJoinSteps::CreateTarget(const std::string& source, const std::string& target) {
  if (office_.beginJoin) office_.beginJoin();
  deckweld::CreateTarget(platform_, source, target);
}

void PowerPointJoinSteps::AppendTarget(const std::string& source, const std::string& target) {
  deckweld::AppendTarget(platform_, source, target);
}

}  // namespace deckweld

namespace deckweld {

void PowerPointJoinSteps::FinishTarget(const std::string& target) {
  finishJoinOutput(platform_.settings, platform_.files, office_, target);
}

}  // namespace deckweld

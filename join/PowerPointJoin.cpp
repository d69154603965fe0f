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

// How the saves of one step ended: whether the output was written, and when
// not, the failure of the last save tried.
struct SaveOutcome {
  bool saved = false;
  std::string failure;
};

// The format-1 save and its fallback: a refusal with the unspecified failure
// is repeated silently as an Open XML save (reported under the general rule
// when that fails too); any other refusal is dropped without a report, but
// the outcome still says that nothing was saved, and why.
template <class Save>
SaveOutcome saveWithFallback(Trap& trap, int fallbackStep, Save save) {
  SaveOutcome outcome;
  try {
    save(ppSaveAsPresentation);
    outcome.saved = true;
  } catch (...) {
    outcome.failure = currentFailureDescription();
    if (isUnspecifiedFailure(currentFailureNumber())) {
      outcome.saved = trap.step(fallbackStep, [&] {
        try {
          save(ppSaveAsOpenXMLPresentation);
        } catch (...) {
          outcome.failure = currentFailureDescription();
          throw;
        }
      });
    }
  }
  if (outcome.saved) outcome.failure.clear();
  return outcome;
}

// The slide count of a presentation, or -1 when it cannot be had. Asked for
// the facts the join counts by: never reported.
int slideCountOf(const std::shared_ptr<Presentation>& presentation) noexcept {
  if (!presentation) return -1;
  try {
    return need(presentation->slides())->count();
  } catch (...) {
    return -1;
  }
}

// Whether the presentation's last save stayed in memory. Asked for the facts
// the join counts by: never reported; a save whose fate is unknown counts as
// held back, so that it is named if the end of the join fails.
bool heldBackBy(const std::shared_ptr<Presentation>& presentation) noexcept {
  try {
    return need(presentation)->lastSaveHeldBack();
  } catch (...) {
    return true;
  }
}

// What the report tells of a source that was opened. Asked for the report
// only: never reported, and left at its defaults when the server cannot tell.
void noteSourceFacts(EntryResult& result, const std::shared_ptr<Presentation>& source) noexcept {
  if (!source) return;
  try {
    result.sourceSize = source->slideSize();
    result.converted = source->convertedOnOpen();
    result.notCarriedOver = source->notCarriedOver();
  } catch (...) {
  }
}

automation::SlideSize slideSizeOf(const std::shared_ptr<Presentation>& presentation) noexcept {
  try {
    return presentation ? presentation->slideSize() : automation::SlideSize{};
  } catch (...) {
    return {};
  }
}

// A source that the converter gave up on earlier in this join: passed over
// without a second report, the converter's reason kept for the end of the join.
template <class Open>
void openOrPassOver(EntryResult& result, Open open) {
  try {
    open();
  } catch (const Failure& failure) {
    if (failure.number() != ErrorNumber::OperationAborted) throw;
    result.passedOver = true;
    result.reason = failure.description();
  }
}

// The slides the join counts for a source: those selected, or all it has.
int sourceSlidesOf(const std::shared_ptr<Presentation>& source, const std::vector<int>* selection) noexcept {
  const int count = slideCountOf(source);
  return selection && count >= 0 ? static_cast<int>(selection->size()) : count;
}

}  // namespace

EntryResult CreateTarget(Platform& platform, const std::string& sourcePath, const std::string& targetPath,
                         const std::vector<int>* selection) {
  Trap trap(platform.dialogs, location::CreateTarget);
  auto hourglass = [&] { platform.pointer.setPointer(Pointer::Hourglass); };
  EntryResult result;
  std::shared_ptr<Application> first;
  std::shared_ptr<Application> second;
  std::shared_ptr<Presentation> source;

  trap.step(100, hourglass);
  trap.step(102, [&] { first = platform.automation.createObject(kApplicationClass); });
  trap.step(104, hourglass);
  trap.step(106, [&] { need(first)->setVisible(msoTrue); });
  trap.step(108, hourglass);
  trap.step(110, [&] {
    openOrPassOver(result, [&] { source = need(need(first)->presentations())->open(sourcePath); });
  });
  result.sourceSlides = sourceSlidesOf(source, selection);
  if (selection) result.fileSlides = slideCountOf(source);
  noteSourceFacts(result, source);
  // The output takes the first file's size: its slides are never fitted.
  result.outputSize = result.sourceSize;
  trap.step(112, hourglass);
  if (!result.passedOver) {
    trap.step(114, [&] { need(need(need(first)->activePresentation())->slides())->range()->copy(); });
  }
  trap.step(116, hourglass);
  trap.step(118, [&] { second = platform.automation.createObject(kApplicationClass); });
  trap.step(120, hourglass);
  // [127] Only some slides selected: the output is made, as always, by saving
  // the source under its name, so the source is first narrowed in memory to
  // the selection: the selected slides are pasted after its own from a
  // second reading of the file, and its own go (sections, custom shows and
  // jumps lose what went with them). The file itself is never written.
  bool narrowed = true;
  if (source && selection) {
    const int whole = slideCountOf(source);
    narrowed = trap.step(127, [&] {
      const auto again = need(need(first)->presentations())->open(sourcePath, msoTrue, msoFalse, msoFalse);
      CopyWithSourceFormating(platform, again, source, selection);
      // The source is the active presentation again, the one saved below.
      again->close();
    });
    narrowed =
        narrowed && whole > 0 && trap.step(128, [&] { need(source->slides())->deleteRange(1, whole); });
    if (!narrowed) result.reason = "its slides that were not selected could not be left out";
  }
  // Without the source open there is nothing to make the output of: saving
  // the active presentation then would write some other one under its name.
  if (source && narrowed) {
    std::shared_ptr<Presentation> saved;
    const SaveOutcome save = saveWithFallback(trap, 126, [&](int format) {
      saved = need(need(second)->activePresentation());
      saved->saveAs(targetPath, format);
    });
    result.saved = save.saved;
    result.reason = save.failure;
    if (save.saved) {
      result.slidesSaved = slideCountOf(saved);
      result.heldBack = heldBackBy(saved);
    }
  }
  trap.step(130, hourglass);
  trap.step(132, [&] { need(second)->quit(); });
  trap.step(134, hourglass);
  trap.step(136, [&] { need(first)->quit(); });
  trap.step(138, [&] {
    hourglass();
    source.reset();
    second.reset();
    first.reset();
  });
  return result;
}

EntryResult AppendTarget(Platform& platform, const std::string& sourcePath, const std::string& targetPath,
                         const std::vector<int>* selection) {
  Trap trap(platform.dialogs, location::AppendTarget);
  EntryResult result;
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
  trap.step(112, [&] {
    openOrPassOver(result, [&] {
      source = need(need(first)->presentations())->open(sourcePath, msoFalse, msoFalse, msoTrue);
    });
  });
  result.sourceSlides = sourceSlidesOf(source, selection);
  if (selection) result.fileSlides = slideCountOf(source);
  noteSourceFacts(result, source);
  trap.step(114, hourglass);
  trap.step(116, [&] { need(second)->setVisible(msoTrue); });
  const bool targetOpened = trap.step(118, [&] {
    target = need(need(second)->presentations())->open(targetPath, msoFalse, msoFalse, msoTrue);
  });
  const int slidesBefore = slideCountOf(target);
  result.outputSize = slideSizeOf(target);
  trap.step(120, hourglass);
  const bool copied = !result.passedOver && trap.step(122, [&] {
    if (!source || !target) throw Failure(ErrorNumber::SubscriptOutOfRange);
    CopyWithSourceFormating(platform, source, target, selection);
  });
  // The copy learns what of the source could not come along (faces of its
  // embedded fonts): the facts are read again.
  if (copied) noteSourceFacts(result, source);
  trap.step(124, hourglass);
  // When the output could not be opened, or the copy had nothing to copy
  // between, saving now would replace the slides joined so far: skip it.
  if (targetOpened && copied) {
    const int slidesAfter = slideCountOf(target);
    const SaveOutcome save =
        saveWithFallback(trap, 130, [&](int format) { need(target)->saveAs(targetPath, format, msoMixed); });
    result.saved = save.saved;
    result.reason = save.failure;
    if (save.saved) {
      result.slidesSaved = slidesBefore >= 0 && slidesAfter >= 0 ? slidesAfter - slidesBefore : -1;
      result.heldBack = heldBackBy(target);
    }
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
  return result;
}

EntryResult PowerPointJoinSteps::CreateTarget(const std::string& source, const std::string& target) {
  // LibreOffice is held from the first file tried until the end of the join:
  // a later CreateTarget (the first file made no output) is the same join.
  if (!joinBegun_) {
    if (office_.beginJoin) office_.beginJoin();
    // The output is saved after every file; the presentation server may hold
    // those saves back to checkpoints, as CompleteTarget writes the last.
    try {
      need(platform_.automation.createObject(kApplicationClass))->holdBackSaves(target);
    } catch (...) {
      // Without it every save is written at once; the steps report what
      // fails with the server themselves.
    }
  }
  joinBegun_ = true;
  return deckweld::CreateTarget(platform_, source, target, selections_.of(position_));
}

EntryResult PowerPointJoinSteps::AppendTarget(const std::string& source, const std::string& target) {
  return deckweld::AppendTarget(platform_, source, target, selections_.of(position_));
}

void PowerPointJoinSteps::CompleteTarget(const std::string& target) {
  auto application = need(platform_.automation.createObject(kApplicationClass));
  try {
    application->completeSaves(target);
  } catch (...) {
    application->quit();
    throw;
  }
  application->quit();
}

void PowerPointJoinSteps::FinishTarget(const std::string& target) {
  joinBegun_ = false;
  finishJoinOutput(platform_.settings, platform_.files, office_, target);
}

}  // namespace deckweld

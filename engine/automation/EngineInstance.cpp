/*
 * Holds the state of one running application: the open presentations in open order, a slide
 * clipboard, the converter and the shared KeptPresentations store. open registers each
 * presentation it creates, and closed removes one by identity. quit discards them all, empties the
 * clipboard and marks the instance stopped, so later calls through requireRunning fail.
 */
#include "engine/automation/EngineInstance.h"

#include <algorithm>

#include "engine/automation/KeptPresentations.h"
#include "engine/automation/PresentationObject.h"
#include "engine/automation/SlideClipboard.h"
#include "engine/legacy/LegacyConverter.h"
#include "engine/package/EngineFailure.h"

namespace deckweld::engine {

EngineInstance::EngineInstance(std::shared_ptr<LegacyConverter> converter,
                               std::shared_ptr<KeptPresentations> kept)
    : converter_(std::move(converter)),
      clipboard_(std::make_unique<SlideClipboard>()),
      kept_(kept ? std::move(kept) : std::make_shared<KeptPresentations>()) {}

EngineInstance::~EngineInstance() = default;

void EngineInstance::requireRunning() const {
  if (!running_) {
    failAutomation("The presentation application has quit; this reference to it can no longer be used.");
  }
}

std::shared_ptr<PresentationObject> EngineInstance::open(const std::string& fileName, bool readOnly,
                                                         bool untitled) {
  requireRunning();
  // shared_from_this requires the instance to be owned by a shared_ptr, which is how the server
  // creates it.
  auto presentation = PresentationObject::open(shared_from_this(), fileName, readOnly, untitled);
  presentations_.push_back(presentation);
  return presentation;
}

void EngineInstance::closed(const PresentationObject* presentation) {
  std::erase_if(presentations_, [presentation](const auto& open) { return open.get() == presentation; });
}

void EngineInstance::quit() {
  if (!running_) return;
  // The list is moved out before discarding. Any call back into closed during discard then erases
  // from the emptied member list rather than from the one being walked.
  auto open = std::move(presentations_);
  presentations_.clear();
  for (auto& presentation : open) presentation->discard();
  clipboard_->clear();
  running_ = false;
  // The converter is shut down only after running_ is false. An exception from it is swallowed so
  // that quit still completes.
  if (converter_) {
    try {
      converter_->shutdown();
    } catch (const std::exception&) {
      // Ending the instance never fails for a converter that cannot clean up.
    }
  }
}

}  // namespace deckweld::engine

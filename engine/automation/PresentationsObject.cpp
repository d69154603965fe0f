/*
 * Exposes an engine instance's open presentations as a collection numbered from 1 in opening
 * order. Count and item check that the instance still runs and then read its list. Open hands the
 * file to the instance, which creates the presentation object.
 */
#include "engine/automation/PresentationsObject.h"

#include "engine/automation/EngineInstance.h"
#include "engine/automation/PresentationObject.h"
#include "engine/package/EngineFailure.h"

namespace deckweld::engine {

PresentationsObject::PresentationsObject(std::shared_ptr<EngineInstance> instance)
    : instance_(std::move(instance)) {}

int PresentationsObject::count() {
  instance_->requireRunning();
  return static_cast<int>(instance_->presentations().size());
}

std::shared_ptr<automation::Presentation> PresentationsObject::item(int index) {
  instance_->requireRunning();
  const auto& open = instance_->presentations();
  // Indices are 1-based: with three open, 1 to 3 are accepted, and 0 or 4 fail with an automation
  // error naming how many are open.
  if (index < 1 || static_cast<std::size_t>(index) > open.size()) {
    failAutomation("Presentations.Item: there is no open presentation number " + std::to_string(index) +
                   " (" + std::to_string(open.size()) + " open).");
  }
  return open[static_cast<std::size_t>(index) - 1];
}

std::shared_ptr<automation::Presentation> PresentationsObject::open(const std::string& fileName, int readOnly,
                                                                    int untitled, int /*withWindow*/) {
  // Any value other than msoFalse counts as true, so msoTrue and other non-zero values all select
  // read-only or untitled; the window flag is ignored.
  return instance_->open(fileName, readOnly != automation::msoFalse, untitled != automation::msoFalse);
}

}  // namespace deckweld::engine

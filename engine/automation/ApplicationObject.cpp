/*
 * Each member forwards to the shared EngineInstance and, except quit, first calls requireRunning.
 * A reference kept past a quit therefore fails with an automation error instead of acting on a
 * stopped instance. Visibility is carried as the msoTrue/msoFalse integers of the automation
 * interface.
 */
#include "engine/automation/ApplicationObject.h"

#include "engine/automation/AbsolutePath.h"
#include "engine/automation/EngineInstance.h"
#include "engine/automation/KeptPresentations.h"
#include "engine/automation/PresentationObject.h"
#include "engine/automation/PresentationsObject.h"
#include "engine/package/EngineFailure.h"

namespace deckweld::engine {

ApplicationObject::ApplicationObject(std::shared_ptr<EngineInstance> instance)
    : instance_(std::move(instance)) {}

std::string ApplicationObject::name() {
  instance_->requireRunning();
  return automation::kApplicationName;
}

int ApplicationObject::visible() {
  instance_->requireRunning();
  return instance_->visible() ? automation::msoTrue : automation::msoFalse;
}

void ApplicationObject::setVisible(int value) {
  instance_->requireRunning();
  // Any value other than msoFalse counts as visible.
  instance_->setVisible(value != automation::msoFalse);
}

std::shared_ptr<automation::Presentations> ApplicationObject::presentations() {
  instance_->requireRunning();
  return std::make_shared<PresentationsObject>(instance_);
}

std::shared_ptr<automation::Presentation> ApplicationObject::activePresentation() {
  instance_->requireRunning();
  // The presentation opened last that is still open is treated as the active one.
  const auto& open = instance_->presentations();
  if (open.empty()) failAutomation("No presentation is open, so there is no active presentation.");
  return open.back();
}

// No running check here, because the instance itself ignores a quit once it has stopped, so
// quitting twice does nothing.
void ApplicationObject::quit() { instance_->quit(); }

void ApplicationObject::holdBackSaves(const std::string& fileName) {
  instance_->requireRunning();
  // The name is made absolute first, so that holding and completing reach the same store entry
  // whatever spelling the caller uses.
  instance_->kept().holdBackSaves(absolutePath(fileName));
}

void ApplicationObject::completeSaves(const std::string& fileName) {
  instance_->requireRunning();
  instance_->kept().completeSaves(absolutePath(fileName));
}

}  // namespace deckweld::engine

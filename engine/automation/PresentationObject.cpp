#include "engine/automation/PresentationObject.h"

#include "engine/EngineFailure.h"
#include "engine/automation/EngineInstance.h"

namespace deckweld::engine {

std::shared_ptr<PresentationObject> PresentationObject::open(std::shared_ptr<EngineInstance> /*instance*/,
                                                             const std::string& fileName, bool /*readOnly*/,
                                                             bool /*untitled*/) {
  failAutomation("Opening presentations is not available yet: " + fileName);
}

PresentationObject::PresentationObject(std::shared_ptr<EngineInstance> instance,
                                       std::shared_ptr<PresentationDocument> document, std::string fullName,
                                       bool readOnly)
    : instance_(std::move(instance)), document_(std::move(document)), fullName_(std::move(fullName)),
      readOnly_(readOnly) {}

void PresentationObject::requireOpen() const {
  instance_->requireRunning();
  if (!open_) failAutomation("The presentation " + fullName_ + " has been closed.");
}

std::shared_ptr<automation::Slides> PresentationObject::slides() {
  requireOpen();
  failAutomation("Slides are not available yet.");
}

std::string PresentationObject::path() {
  requireOpen();
  const auto slash = fullName_.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return fullName_.substr(0, slash);
}

std::string PresentationObject::fullName() {
  requireOpen();
  return fullName_;
}

std::string PresentationObject::name() {
  requireOpen();
  const auto slash = fullName_.rfind('/');
  return slash == std::string::npos ? fullName_ : fullName_.substr(slash + 1);
}

void PresentationObject::saveAs(const std::string& fileName, int /*fileFormat*/, int /*embedTrueTypeFonts*/) {
  requireOpen();
  failAutomation("Saving presentations is not available yet: " + fileName);
}

void PresentationObject::close() {
  requireOpen();
  discard();
  instance_->closed(this);
}

void PresentationObject::discard() {
  open_ = false;
  document_.reset();
}

}  // namespace deckweld::engine

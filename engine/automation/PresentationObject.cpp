#include "engine/automation/PresentationObject.h"

#include "engine/automation/AbsolutePath.h"
#include "engine/automation/EngineInstance.h"
#include "engine/automation/KeptPresentations.h"
#include "engine/automation/NotCarriedOver.h"
#include "engine/automation/SlideObjects.h"
#include "engine/legacy/LegacyConverter.h"
#include "engine/model/PresentationDocument.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/FileFormat.h"
#include "engine/transfer/SlideTransfer.h"

namespace deckweld::engine {

std::shared_ptr<PresentationObject> PresentationObject::open(std::shared_ptr<EngineInstance> instance,
                                                             const std::string& fileName, bool readOnly,
                                                             bool /*untitled*/) {
  const std::string path = absolutePath(fileName);
  // The presentation this process saved there last, when the file is still
  // the one it wrote: neither read nor parsed again.
  if (auto kept = instance->kept().reopen(path)) {
    return std::make_shared<PresentationObject>(std::move(instance), std::move(kept), path, readOnly);
  }
  std::shared_ptr<PresentationDocument> document;
  bool converted = false;
  switch (detectFileFormat(path)) {
    case FileFormat::OpenXml:
      document = PresentationDocument::open(path);
      break;
    case FileFormat::EncryptedOpenXml:
      failAutomation(path + ": the presentation is password protected (encrypted) and cannot be opened.");
    case FileFormat::OpenDocument:
    case FileFormat::LegacyBinary:
    case FileFormat::DamagedCompound: {
      const auto& converter = instance->legacyConverter();
      if (!converter) {
        failAutomation(
            path +
            ": this is a PowerPoint 97-2003 or OpenDocument presentation; LibreOffice is needed to "
            "open it, and it was not found.");
      }
      document = PresentationDocument::open(converter->toOpenXml(path));
      converted = true;
      break;
    }
    case FileFormat::Unknown:
      failAutomation(path + ": the file is not a presentation.");
  }
  // A converted presentation is read from the converter's file; it is still
  // known by the name the user gave it.
  document->setOpenedFrom(path);
  auto opened =
      std::make_shared<PresentationObject>(std::move(instance), std::move(document), path, readOnly);
  opened->converted_ = converted;
  return opened;
}

automation::SlideSize PresentationObject::slideSize() {
  requireOpen();
  return {document_->slideWidth(), document_->slideHeight()};
}

std::vector<std::string> PresentationObject::notCarriedOver() {
  requireOpen();
  return notCarriedOverBy(*document_);
}

PresentationObject::PresentationObject(std::shared_ptr<EngineInstance> instance,
                                       std::shared_ptr<PresentationDocument> document, std::string fullName,
                                       bool readOnly)
    : instance_(std::move(instance)),
      document_(std::move(document)),
      fullName_(std::move(fullName)),
      openedFrom_(fullName_),
      readOnly_(readOnly),
      lastSaved_(shapeNow()) {}

PresentationObject::Shape PresentationObject::shapeNow() const {
  return {document_->package().partCount(), document_->slides().size()};
}

void PresentationObject::requireOpen() const {
  instance_->requireRunning();
  if (!open_) failAutomation("The presentation " + fullName_ + " has been closed.");
}

std::shared_ptr<automation::Slides> PresentationObject::slides() {
  requireOpen();
  return std::make_shared<SlidesObject>(shared_from_this());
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

void PresentationObject::saveAs(const std::string& fileName, int fileFormat, int /*embedTrueTypeFonts*/) {
  requireOpen();
  const std::string path = absolutePath(fileName);
  if (fileFormat == automation::ppSaveAsOpenXMLPresentation) {
    std::vector<std::string> leftOut;
    if (!slidesChecked_ && path != openedFrom_) {
      // Saved under a new name, a presentation becomes the start of another
      // one: its slides go through the checks every pasted slide goes
      // through, and those a paste would refuse are left out, so that the
      // file holds what pasting them would have brought. A presentation that
      // cannot make a sound file at all is not written.
      leftOut = leaveOutSlidesThatCannotBePasted(*document_);
      if (document_->masters().empty()) {
        failAutomation(fullName_ + ": the presentation has no slide master; it cannot be saved as " + path +
                       ".");
      }
      slidesChecked_ = true;
    }
    document_->prepareSave(true);
    heldBack_ = !instance_->kept().saved(path, document_);
    lastSaved_ = shapeNow();
    fullName_ = path;
    if (!leftOut.empty()) {
      std::string description = path + " was saved without " + std::to_string(leftOut.size()) +
                                (leftOut.size() == 1 ? " slide" : " slides") + " of " + openedFrom_ +
                                " that cannot be pasted:";
      for (const std::string& reason : leftOut) description += "\n" + reason;
      failAutomation(description);
    }
  } else if (fileFormat == automation::ppSaveAsPresentation) {
    // LibreOffice's 97-2003 writer drops shapes, table styles and theme
    // colours, and converting the growing output at every save is slow: the
    // engine refuses the format with the unspecified failure, on which a caller
    // saves Open XML under the same name. A real 97-2003 file is made once,
    // after the whole join, when the user asks for one.
    failAutomation(path +
                   ": the PowerPoint 97-2003 format is not written by a save; the presentation is saved "
                   "as Open XML.");
  } else {
    failAutomation(path + ": saving in file format " + std::to_string(fileFormat) + " is not supported.");
  }
  fullName_ = path;
}

void PresentationObject::close() {
  requireOpen();
  discard();
  instance_->closed(this);
}

void PresentationObject::discard() {
  open_ = false;
  if (!document_) return;
  document_->close();
  // A join holds thousands of inputs in a row: each is closed as soon as it
  // is joined. A converted presentation's file lives in the converter's
  // folder, which may be gone when a save held back reads from it: it stays
  // open while anything was copied from it.
  if (!converted_) document_->package().closeFile();
  // Every change the join makes adds a part or a slide: a presentation closed
  // with more or fewer of them than it was saved with is not the one saved.
  if (shapeNow() != lastSaved_) instance_->kept().closedWithChanges(fullName_, *document_);
}

}  // namespace deckweld::engine

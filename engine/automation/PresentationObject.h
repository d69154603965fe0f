// One open presentation of an engine instance.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Automation.h"

namespace deckweld::engine {

class EngineInstance;
class PresentationDocument;

class PresentationObject : public automation::Presentation,
                           public std::enable_shared_from_this<PresentationObject> {
 public:
  // Opens the file (its format told by its content) for the instance.
  static std::shared_ptr<PresentationObject> open(std::shared_ptr<EngineInstance> instance,
                                                  const std::string& fileName, bool readOnly, bool untitled);
  PresentationObject(std::shared_ptr<EngineInstance> instance, std::shared_ptr<PresentationDocument> document,
                     std::string fullName, bool readOnly);

  std::shared_ptr<automation::Slides> slides() override;
  std::string path() override;
  std::string fullName() override;
  std::string name() override;
  void saveAs(const std::string& fileName, int fileFormat, int embedTrueTypeFonts) override;
  void close() override;
  bool lastSaveHeldBack() override { return heldBack_; }
  automation::SlideSize slideSize() override;
  bool convertedOnOpen() override { return converted_; }
  std::vector<std::string> notCarriedOver() override;

  // Drops the presentation without saving (the instance quits).
  void discard();
  // Fails unless the presentation is open in a running instance.
  void requireOpen() const;

  const std::shared_ptr<EngineInstance>& instance() const { return instance_; }
  const std::shared_ptr<PresentationDocument>& document() const { return document_; }

 private:
  std::shared_ptr<EngineInstance> instance_;
  std::shared_ptr<PresentationDocument> document_;
  std::string fullName_;
  std::string openedFrom_;  // the file it was opened from
  bool readOnly_ = false;
  // Whether its own slides were checked as pasted ones are (see saveAs).
  bool slidesChecked_ = false;
  bool open_ = true;
  bool heldBack_ = false;
  // Read through the legacy converter.
  bool converted_ = false;
  // The parts and slides it had when it was opened or last saved.
  using Shape = std::pair<std::size_t, std::size_t>;
  Shape shapeNow() const;
  Shape lastSaved_;
};

}  // namespace deckweld::engine

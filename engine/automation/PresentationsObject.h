// The collection of open presentations of an instance, numbered from 1 in
// opening order.
#pragma once

#include <memory>

#include "platform/Automation.h"

namespace deckweld::engine {

class EngineInstance;

class PresentationsObject : public automation::Presentations {
 public:
  explicit PresentationsObject(std::shared_ptr<EngineInstance> instance);

  int count() override;
  std::shared_ptr<automation::Presentation> item(int index) override;
  std::shared_ptr<automation::Presentation> open(const std::string& fileName, int readOnly, int untitled,
                                                 int withWindow) override;

 private:
  std::shared_ptr<EngineInstance> instance_;
};

}  // namespace deckweld::engine

// The application object handed out by the server: one reference among many to
// the shared instance.
#pragma once

#include <memory>

#include "platform/Automation.h"

namespace deckweld::engine {

class EngineInstance;

class ApplicationObject : public automation::Application {
 public:
  explicit ApplicationObject(std::shared_ptr<EngineInstance> instance);

  std::string name() override;
  int visible() override;
  void setVisible(int value) override;
  std::shared_ptr<automation::Presentations> presentations() override;
  std::shared_ptr<automation::Presentation> activePresentation() override;
  void quit() override;
  void holdBackSaves(const std::string& fileName) override;
  void completeSaves(const std::string& fileName) override;

 private:
  std::shared_ptr<EngineInstance> instance_;
};

}  // namespace deckweld::engine

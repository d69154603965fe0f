// The presentation engine as an in-process automation server: registered under
// "PowerPoint.Application", it keeps one shared application instance per
// process behind every reference until that instance quits.
#pragma once

#include <memory>

#include "platform/AutomationRegistry.h"

namespace deckweld::engine {

class LegacyConverter;
class EngineInstance;
class KeptPresentations;
class CheckpointClock;

// The server: starts the shared instance on the first creation after a quit
// and hands out references to it.
class PresentationServer {
 public:
  PresentationServer() = default;
  PresentationServer(const PresentationServer&) = delete;
  PresentationServer& operator=(const PresentationServer&) = delete;

  // A new reference to the live instance, starting one when none runs.
  std::shared_ptr<automation::Application> createObject();
  // A reference to the live instance, or null when none runs.
  std::shared_ptr<automation::Application> runningObject();

  // The converter used for the legacy binary formats (and OpenDocument). Without
  // one, opening or writing those formats fails with a clear automation error.
  // Applies to instances started afterwards and to the live one.
  void setLegacyConverter(std::shared_ptr<LegacyConverter> converter);
  // The clock the rule for holding saves back reads (the steady clock by
  // default); for tests that need either case to happen.
  void setCheckpointClock(std::shared_ptr<CheckpointClock> clock);

 private:
  std::shared_ptr<EngineInstance> live();

  std::shared_ptr<EngineInstance> instance_;
  std::shared_ptr<LegacyConverter> converter_;
  // Outlives the instances: the join quits the application after every file.
  std::shared_ptr<KeptPresentations> kept_;
};

// Registers a new presentation server under "PowerPoint.Application" in the
// registry and returns it (the registry keeps it alive).
std::shared_ptr<PresentationServer> registerPresentationEngine(
    ProcessAutomationRegistry& registry, std::shared_ptr<LegacyConverter> converter = nullptr);

}  // namespace deckweld::engine

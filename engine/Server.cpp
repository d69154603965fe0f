/*
 * PresentationServer holds at most one EngineInstance and hands out ApplicationObject wrappers
 * around it. live() drops the instance once it stops running, so the next createObject starts a
 * fresh one. The KeptPresentations store and the legacy converter live on the server and are
 * passed into each new instance, so they survive a quit.
 */
#include "engine/Server.h"

#include "engine/automation/ApplicationObject.h"
#include "engine/automation/EngineInstance.h"
#include "engine/automation/KeptPresentations.h"
#include "engine/legacy/LegacyConverter.h"

namespace deckweld::engine {

std::shared_ptr<EngineInstance> PresentationServer::live() {
  // Clearing a quit instance here is what makes runningObject report none and createObject start a
  // new one.
  if (instance_ && !instance_->running()) instance_.reset();
  return instance_;
}

std::shared_ptr<automation::Application> PresentationServer::createObject() {
  // The store is created on first need, by either createObject or setCheckpointClock, and is then
  // shared by every later instance.
  if (!kept_) kept_ = std::make_shared<KeptPresentations>();
  if (!live()) instance_ = std::make_shared<EngineInstance>(converter_, kept_);
  return std::make_shared<ApplicationObject>(instance_);
}

std::shared_ptr<automation::Application> PresentationServer::runningObject() {
  auto instance = live();
  if (!instance) return nullptr;
  return std::make_shared<ApplicationObject>(instance);
}

void PresentationServer::setLegacyConverter(std::shared_ptr<LegacyConverter> converter) {
  converter_ = std::move(converter);
  if (auto instance = live()) instance->setLegacyConverter(converter_);
}

void PresentationServer::setCheckpointClock(std::shared_ptr<CheckpointClock> clock) {
  if (!kept_) kept_ = std::make_shared<KeptPresentations>();
  kept_->setClock(std::move(clock));
}

std::shared_ptr<PresentationServer> registerPresentationEngine(ProcessAutomationRegistry& registry,
                                                               std::shared_ptr<LegacyConverter> converter) {
  auto server = std::make_shared<PresentationServer>();
  server->setLegacyConverter(std::move(converter));
  // Both factories capture the server by shared pointer. Creation starts an instance when none
  // runs, while the running-object lookup returns null in that case.
  registry.registerServer(automation::kApplicationClass,
                          AutomationServer{[server] { return server->createObject(); },
                                           [server] { return server->runningObject(); }});
  return server;
}

}  // namespace deckweld::engine

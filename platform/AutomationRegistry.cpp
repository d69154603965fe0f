/*
 * Keeps each registered server under its class name and hands out application objects from it.
 * createObject calls the server's create function, and getObject calls its running function. Both
 * fail with 429 when the name is unknown, the function is empty, or the function returns no
 * object.
 */
#include "platform/AutomationRegistry.h"

#include "platform/Failure.h"

namespace deckweld {

void ProcessAutomationRegistry::registerServer(const std::string& className, AutomationServer server) {
  // Registering a name again replaces the server registered before.
  servers_[className] = std::move(server);
}

void ProcessAutomationRegistry::unregisterServer(const std::string& className) { servers_.erase(className); }

std::shared_ptr<automation::Application> ProcessAutomationRegistry::createObject(
    const std::string& className) {
  auto found = servers_.find(className);
  if (found == servers_.end() || !found->second.create) {
    throw Failure(ErrorNumber::CannotCreateObject);
  }
  auto object = found->second.create();
  if (!object) throw Failure(ErrorNumber::CannotCreateObject);
  return object;
}

std::shared_ptr<automation::Application> ProcessAutomationRegistry::getObject(const std::string& className) {
  auto found = servers_.find(className);
  std::shared_ptr<automation::Application> object;
  if (found != servers_.end() && found->second.running) object = found->second.running();
  if (!object) throw Failure(ErrorNumber::CannotCreateObject);
  return object;
}

}  // namespace deckweld

// Creating and attaching to automation servers by class name: the only way the
// system reaches the presentation server.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Automation.h"

namespace deckweld {

class AutomationRegistry {
 public:
  virtual ~AutomationRegistry() = default;
  // A reference to the server of that class, starting it when none runs.
  // Fails with 429 when no server is registered under the name.
  virtual std::shared_ptr<automation::Application> createObject(const std::string& className) = 0;
  // A reference to the running server of that class; fails when none runs.
  virtual std::shared_ptr<automation::Application> getObject(const std::string& className) = 0;
};

// A server as the registry sees it: how to reach the live instance, and how to
// start one.
struct AutomationServer {
  std::function<std::shared_ptr<automation::Application>()> create;
  std::function<std::shared_ptr<automation::Application>()> running;  // null when none runs
};

// The registry of this process: servers registered by class name.
class ProcessAutomationRegistry : public AutomationRegistry {
 public:
  void registerServer(const std::string& className, AutomationServer server);
  void unregisterServer(const std::string& className);
  std::shared_ptr<automation::Application> createObject(const std::string& className) override;
  std::shared_ptr<automation::Application> getObject(const std::string& className) override;

 private:
  std::map<std::string, AutomationServer> servers_;
};

}  // namespace deckweld

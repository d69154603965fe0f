// The rules of the shared instance: every reference reaches one instance until
// it quits, a later creation starts a fresh one, an ended instance refuses
// calls except Quit, GetObject finds the live instance only.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Server.h"
#include "platform/Failure.h"

namespace deckweld::engine {
namespace {

using automation::Application;

// Each test owns its registry, so an instance made in one test is not seen in another; create and
// attach go through createObject and getObject for the application class.
class ServerTest : public ::testing::Test {
 protected:
  // The class must be registered before createObject or getObject can find it.
  void SetUp() override { registerPresentationEngine(registry_); }
  std::shared_ptr<Application> create() { return registry_.createObject(automation::kApplicationClass); }
  std::shared_ptr<Application> attach() { return registry_.getObject(automation::kApplicationClass); }

  ProcessAutomationRegistry registry_;
};

TEST_F(ServerTest, EveryReferenceReachesTheSharedInstanceUntilQuit) {
  auto first = create();
  auto second = create();
  // Setting through one reference and reading through another, and through attach, shows that all
  // three reach one instance.
  first->setVisible(automation::msoTrue);
  EXPECT_EQ(second->visible(), automation::msoTrue);
  EXPECT_EQ(attach()->visible(), automation::msoTrue);
  EXPECT_EQ(second->name(), "Microsoft PowerPoint");

  // Quitting through second ends the instance first refers to as well, so quitting through first
  // does nothing and getObject then throws.
  second->quit();
  EXPECT_NO_THROW(second->quit());  // Quit through an ended instance does nothing.
  EXPECT_NO_THROW(first->quit());
  EXPECT_THROW(attach(), Failure);

  // A creation after the quit starts from defaults: not visible and with no presentations.
  auto fresh = create();
  EXPECT_EQ(fresh->visible(), automation::msoFalse);
  EXPECT_EQ(fresh->presentations()->count(), 0);
  EXPECT_EQ(attach()->name(), "Microsoft PowerPoint");
}

TEST_F(ServerTest, GetObjectFailsWhenNothingRuns) {
  try {
    attach();
    FAIL() << "attached with no instance running";
  } catch (const Failure& failure) {
    // With nothing running, getObject fails with the number CannotCreateObject.
    EXPECT_EQ(failure.number(), ErrorNumber::CannotCreateObject);
  }
}

struct EndedCall {
  const char* name;
  std::function<void(Application&)> call;
};

// Each parameter makes one member call on an application whose instance has ended.
class EndedInstanceTest : public ServerTest, public ::testing::WithParamInterface<EndedCall> {};

TEST_P(EndedInstanceTest, CallsThroughAnEndedInstanceFailWithTheAutomationError) {
  auto app = create();
  auto presentations = app->presentations();
  // A second create reaches the same instance as app, so quitting through it ends the instance app
  // and presentations belong to.
  create()->quit();
  try {
    GetParam().call(*app);
    FAIL() << GetParam().name << " worked through an ended instance";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified);
    EXPECT_NE(failure.description().find("quit"), std::string::npos) << failure.description();
  }
  // A collection obtained before the quit fails too, not only the application itself.
  EXPECT_THROW(presentations->count(), Failure);
}

INSTANTIATE_TEST_SUITE_P(
    Members, EndedInstanceTest,
    ::testing::Values(EndedCall{"Name", [](Application& app) { app.name(); }},
                      EndedCall{"Visible", [](Application& app) { app.visible(); }},
                      EndedCall{"SetVisible", [](Application& app) { app.setVisible(automation::msoTrue); }},
                      EndedCall{"Presentations", [](Application& app) { app.presentations(); }},
                      EndedCall{"ActivePresentation", [](Application& app) { app.activePresentation(); }}),
    [](const ::testing::TestParamInfo<EndedCall>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld::engine

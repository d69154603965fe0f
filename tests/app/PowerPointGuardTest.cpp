/*
 * Tests the guard run before a join while the presentation server may be open. IsPowerPointRunning
 * looks up the server in a ProcessAutomationRegistry and compares its application name exactly.
 * WarnIfPowerPointOpen then shows the stored Yes/No question only when the server is running, and
 * returns true only when the answer is No. An unreadable name counts as not running, so no
 * question is asked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeAutomation.h"
#include "FakeDialogs.h"
#include "join/PowerPointGuard.h"
#include "platform/Failure.h"

namespace deckweld {
namespace {

// The question is shown as it is stored, line breaks included: its CR, CR LF
// and LF each end a line. Read so, it is two lines of warning, a blank line,
// and the question last.
TEST(PowerPointGuard, TheQuestionReadsAsAWarningThenTheQuestion) {
  // The list starts with one empty line, so text before the first break has a line to collect
  // into.
  std::vector<std::string> lines(1);
  const std::string text = kPowerPointOpenQuestion;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR directly followed by LF is consumed as one break, so "a\r\nb" gives two lines, not
      // three.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  // Four lines means exactly three breaks in the stored text.
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_FALSE(lines[0].empty());
  EXPECT_FALSE(lines[1].empty());
  EXPECT_TRUE(lines[2].empty()) << "a blank line before the question";
  ASSERT_FALSE(lines[3].empty());
  EXPECT_EQ(lines[3].back(), '?');
}

// registered puts the fake server in the registry, started creates its object beforehand, name is
// what the server reports, and running is the expected answer.
struct ServerState {
  const char* label;
  bool registered;
  bool started;
  std::string name;
  bool running;
};

class PowerPointGuardDetection : public ::testing::TestWithParam<ServerState> {};

TEST_P(PowerPointGuardDetection, AsksOnlyWhenTheServerRunsUnderItsExactName) {
  ProcessAutomationRegistry registry;
  test::FakeAutomationServer server;
  server.applicationName = GetParam().name;
  if (GetParam().registered) server.registerIn(registry);
  // Creating the object is what starts the fake server; a server that is registered but not
  // started must read as not running and stay stopped.
  if (GetParam().started) registry.createObject("PowerPoint.Application");

  EXPECT_EQ(IsPowerPointRunning(registry), GetParam().running);
  test::FakeDialogs dialogs;
  // With the server running and the answer No, the call returns true, the same value as running in
  // each case.
  dialogs.messageAnswers = {MessageResult::No};
  EXPECT_EQ(WarnIfPowerPointOpen(registry, dialogs), GetParam().running);
  ASSERT_EQ(dialogs.messages.size(), GetParam().running ? 1u : 0u);
  if (GetParam().running) {
    EXPECT_EQ(dialogs.messages[0].text, kPowerPointOpenQuestion);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(dialogs.messages[0].caption, "Deckweld");
  }
  // The guard leaves a running server running.
  EXPECT_EQ(server.running(), GetParam().registered && GetParam().started);
}

// Matching is exact: a name differing only in letter case, or one with extra text after it, counts
// as not running.
INSTANTIATE_TEST_SUITE_P(
    States, PowerPointGuardDetection,
    ::testing::Values(ServerState{"NotRegistered", false, false, "Microsoft PowerPoint", false},
                      ServerState{"NotStarted", true, false, "Microsoft PowerPoint", false},
                      ServerState{"Running", true, true, "Microsoft PowerPoint", true},
                      ServerState{"OtherCase", true, true, "microsoft powerpoint", false},
                      ServerState{"LongerName", true, true, "Microsoft PowerPoint 2016", false}),
    [](const auto& state) { return std::string(state.param.label); });

TEST(PowerPointGuard, YesLetsTheJoinGoOn) {
  ProcessAutomationRegistry registry;
  test::FakeAutomationServer server;
  server.registerIn(registry);
  registry.createObject("PowerPoint.Application");
  test::FakeDialogs dialogs;
  dialogs.messageAnswers = {MessageResult::Yes};
  // Yes returns false, so the join goes on even though the server is open.
  EXPECT_FALSE(WarnIfPowerPointOpen(registry, dialogs));
}

// A running server whose name cannot be read.
class NamelessApplication : public automation::Application {
 public:
  std::string name() override {
    // Reading the name throws a Failure, which the guard takes as not running.
    throw Failure(ErrorNumber::AutomationUnspecified, "The server stopped answering");
  }
  int visible() override { return automation::msoFalse; }
  void setVisible(int) override {}
  std::shared_ptr<automation::Presentations> presentations() override { return nullptr; }
  std::shared_ptr<automation::Presentation> activePresentation() override { return nullptr; }
  void quit() override {}
};

TEST(PowerPointGuard, AnUnreadableNameCountsAsNotRunning) {
  ProcessAutomationRegistry registry;
  auto nameless = std::make_shared<NamelessApplication>();
  // Both factories hand back the one nameless object, so any lookup reaches the throwing name.
  registry.registerServer("PowerPoint.Application", {[&] { return nameless; }, [&] { return nameless; }});
  EXPECT_FALSE(IsPowerPointRunning(registry));
  test::FakeDialogs dialogs;
  // When the server is not taken as running, no question is shown and the join is not stopped.
  EXPECT_FALSE(WarnIfPowerPointOpen(registry, dialogs));
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace deckweld

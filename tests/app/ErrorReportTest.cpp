/*
 * Tests for Trap, which runs numbered steps of a named procedure and turns each failure into its
 * own warning dialog before going on to the next step. The report text is the failure's
 * description, CRLF, the procedure's location with the step number, two CRs, then a contact line.
 * A Failure given only a number takes the standard text for that number. A test whose body throws
 * counts as holding. An exception that is not a Failure is reported with its own text.
 */
#include <gtest/gtest.h>

#include "FakeDialogs.h"
#include "core/ErrorReport.h"
#include "core/Locations.h"

namespace deckweld {
namespace {

TEST(ErrorReport, TextOfAFailureAtStep132OfStartJoining) {
  test::FakeDialogs dialogs;
  Trap trap(dialogs, location::StartJoining);
  trap.step(132, [] { throw Failure(53, "File not found"); });
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The caption, icon and single OK button checked below are the same for every report Trap shows.
  EXPECT_EQ(dialogs.messages[0].text,
            "File not found\r\nin Tarnvale2021/08/31.Form1.PushButton2_Click at line 132\r\r"
            "Please email screenshot of this message to support@deckweld.example");
  EXPECT_EQ(dialogs.messages[0].caption, "Application Error");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
}

TEST(ErrorReport, TwoFailingStepsGiveTwoReportsInStepOrderAndTheProcedureGoesOn) {
  test::FakeDialogs dialogs;
  Trap trap(dialogs, location::CreateTarget);
  std::vector<int> ran;
  trap.step(100, [&] {
    ran.push_back(100);
    // No description is given, so the report takes the standard text for number 5, as the check on
    // the first message shows.
    throw Failure(5);
  });
  trap.step(102, [&] {
    ran.push_back(102);
    throw Failure(9);
  });
  // Step 104 still runs after two failing steps, so a failure ends only its own step.
  trap.step(104, [&] { ran.push_back(104); });
  EXPECT_EQ(ran, (std::vector<int>{100, 102, 104}));
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_NE(dialogs.messages[0].text.find("Invalid procedure call or argument\r\n"), std::string::npos);
  EXPECT_NE(dialogs.messages[0].text.find("at line 100\r\r"), std::string::npos);
  EXPECT_NE(dialogs.messages[1].text.find("at line 102\r\r"), std::string::npos);
}

TEST(ErrorReport, AFailingTestCountsAsHolding) {
  test::FakeDialogs dialogs;
  Trap trap(dialogs, location::AddAll);
  // The throw is reported once and the test reads as true; the plain false below adds no report,
  // which keeps the count at one.
  EXPECT_TRUE(trap.test(106, []() -> bool { throw Failure(76); }));
  EXPECT_FALSE(trap.test(108, [] { return false; }));
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST(ErrorReport, ForeignExceptionsAreReportedWithTheirText) {
  test::FakeDialogs dialogs;
  Trap trap(dialogs, location::Help);
  trap.step(100, [] { throw std::runtime_error("something odd"); });
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text.rfind("something odd\r\n", 0), 0u);
}

}  // namespace
}  // namespace deckweld

/*
 * Tests runStartup, which prepares the form in a fixed order. It applies the skin and hand pointer
 * from the program folder, runs contributed steps, and sets the caption, title and list column. It
 * then checks the presentation server and fills Text1 from the stored setting or the desktop
 * folder. A failing step is reported as an Application Error naming its step number, and start-up
 * goes on; only a missing server ends it with Ended. The fixture uses the real file system with
 * the desktop and program folders moved into a temporary folder for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeAutomation.h"
#include "TestPlatform.h"
#include "app/OutputFolder.h"
#include "app/Startup.h"
#include "core/ApplicationTitle.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

struct TitleCase {
  std::string productName;
  std::string title;
};

class ApplicationTitleCut : public ::testing::TestWithParam<TitleCase> {};

// Traced: "Deck weld" becomes "Deck", so any name with a blank is cut at its last blank. Twenty
// a's, a blank and twenty b's, then " c", is first cut to 41 characters, then cut again to twenty
// a's. A leading blank leaves the empty string.
TEST_P(ApplicationTitleCut, FollowsTheBlankRule) {
  EXPECT_EQ(applicationTitleFor(GetParam().productName), GetParam().title);
}

// The lengths sit on either side of the forty-character bound that the cases test.
const std::string a20(20, 'a');
const std::string b19(19, 'b');
const std::string b20(20, 'b');

INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitleCut,
                         ::testing::Values(TitleCase{"Deckweld", "Deckweld"},
                                           // 40 characters with a blank: cut once all the same.
                                           TitleCase{a20 + " " + b19, a20},
                                           // The text before the last blank is 41 characters: cut twice.
                                           TitleCase{a20 + " " + b20 + " c", a20},
                                           // No blank at all: used whole, however long.
                                           TitleCase{std::string(50, 'x'), std::string(50, 'x')},
                                           TitleCase{"Deck weld", "Deck"}, TitleCase{" leading", ""}));

// The window as start-up sees it: every call recorded in order.
class RecordingWindow : public StartupWindow {
 public:
  void applySkin(const std::string& skinFile) override {
    calls.push_back("skin " + skinFile);
    // The call is recorded before it throws, so a failing skin still shows in the call order.
    if (skinFails) throw Failure(ErrorNumber::PermissionDenied);
  }
  void loadPointerImage(const std::string& file) override { calls.push_back("pointer " + file); }
  void setCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
  void setApplicationTitle(const std::string& title) override { calls.push_back("title " + title); }
  void addListColumn(const std::string& heading) override { calls.push_back("column " + heading); }
  void setListColumnWidth(int column, int twips) override {
    calls.push_back("width " + std::to_string(column) + " " + std::to_string(twips));
  }
  std::vector<std::string> calls;
  bool skinFails = false;
};

// The real file system with the desktop and program folders moved into a
// temporary folder.
class FoldersInTemp : public PosixFileSystem {
 public:
  std::string desktopFolder() override {
    // Setting desktopFails makes the desktop lookup throw PathNotFound instead of giving the
    // folder.
    if (desktopFails) throw Failure(ErrorNumber::PathNotFound);
    return desktop;
  }
  std::string programFolder() override { return program; }
  std::string desktop;
  std::string program;
  bool desktopFails = false;
};

class FormLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep each test's folder apart, and remove_all clears
    // anything left by an earlier run.
    root = fs::temp_directory_path() / ("deckweld-startup-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "Desktop");
    fs::create_directories(root / "program");
    files.desktop = (root / "Desktop").string();
    files.program = (root / "program").string();
    server.registerIn(registry);
    // As in the output folder tests, each change of the box is stored as the Text1 setting.
    text1.onChange = [this] { rememberOutputFolder(platform); };
  }
  void TearDown() override { fs::remove_all(root); }

  void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // Parent folders are created first, so nested paths such as the skin folder work.
    // RecordingWindow never reads the content.
    std::ofstream(path) << "QWidget {}";
  }
  std::string text1Setting(const std::string& fallback = "<missing>") {
    return settings.read("Quenlow", "Deckweld", "Text1", fallback);
  }

  fs::path root;
  test::FakeDialogs dialogs;
  test::MemorySettings settings;
  FoldersInTemp files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  test::FakeAutomationServer server;
  test::FakeWindow window;
  test::FakeTextBox text1;
  MemoryListControl list;
  // The one fake window fills all three window roles the platform takes.
  Platform platform{dialogs, settings, files, shell, registry, window, window, window, text1, list};
  RecordingWindow form;
};

TEST_F(FormLoad, FirstStartShowsAndStoresTheDesktopFolder) {
  // With nothing stored, Text1 shows the desktop folder with one trailing separator and stores
  // that same text.
  EXPECT_EQ(runStartup(platform, form), StartupOutcome::Ready);
  EXPECT_TRUE(dialogs.messages.empty());
  // No skin or pointer calls come first, because neither file exists in the program folder.
  EXPECT_EQ(form.calls, (std::vector<std::string>{"caption Deckweld", "title Deckweld",
                                                  "column PowerPoint File(s)", "width 1 7000"}));
  EXPECT_EQ(text1.text(), files.desktop + "/");
  EXPECT_EQ(text1Setting(), files.desktop + "/");
}

TEST_F(FormLoad, AStoredValueWinsEvenWhenEmpty) {
  settings.write("Quenlow", "Deckweld", "Text1", "/srv/out/");
  runStartup(platform, form);
  EXPECT_EQ(text1.text(), "/srv/out/");

  test::FakeTextBox secondText1;
  // A second platform with a fresh box is used because the first box already holds "/srv/out/". A
  // stored empty value is shown as empty rather than replaced by the desktop folder.
  Platform second{dialogs, settings, files, shell, registry, window, window, window, secondText1, list};
  settings.write("Quenlow", "Deckweld", "Text1", "");
  runStartup(second, form);
  EXPECT_EQ(secondText1.text(), "");
}

TEST_F(FormLoad, SkinAndHandPointerComeFromTheProgramFolderBeforeTheCaption) {
  touch(root / "program" / "x" / "o.cjs");
  touch(root / "program" / "HAND-M.CUR");
  // A contributed step runs under the trap with its own step number, after the skin and pointer
  // and before the caption.
  const StartupStep contributed = [&](Platform&, Trap& trap) {
    trap.step(108, [&] { form.calls.push_back("contributed"); });
  };
  runStartup(platform, form, {contributed});
  ASSERT_GE(form.calls.size(), 4u);
  EXPECT_EQ(form.calls[0], "skin " + (root / "program" / "x" / "o.cjs").string());
  EXPECT_EQ(form.calls[1], "pointer " + (root / "program" / "HAND-M.CUR").string());
  EXPECT_EQ(form.calls[2], "contributed");
  EXPECT_EQ(form.calls[3], "caption Deckweld");
}

TEST_F(FormLoad, ASkinFolderWithoutTheSkinFileLeavesThePlainLook) {
  // Only the named skin file counts; another file in the same folder leaves no skin call.
  touch(root / "program" / "x" / "other.cjs");
  runStartup(platform, form);
  EXPECT_EQ(form.calls.front(), "caption Deckweld");
}

TEST_F(FormLoad, AFailingStepIsReportedAndStartUpGoesOn) {
  touch(root / "program" / "x" / "o.cjs");
  form.skinFails = true;
  EXPECT_EQ(runStartup(platform, form), StartupOutcome::Ready);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].caption, "Application Error");
  // The report names the form's load handler and the skin step's number, and Text1 is still filled
  // afterwards.
  EXPECT_NE(dialogs.messages[0].text.find("\r\nin Tarnvale2021/08/31.Form1.Form_Load at line 100\r\r"),
            std::string::npos);
  EXPECT_EQ(text1.text(), files.desktop + "/");
}

TEST_F(FormLoad, NoDesktopFolderReports134AndStillShowsAStoredFolder) {
  // A failing desktop lookup is reported, leaving Text1 empty and unstored.
  files.desktopFails = true;
  runStartup(platform, form);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].text.find("Form_Load at line 134"), std::string::npos);
  EXPECT_EQ(text1.text(), "");
  EXPECT_EQ(text1Setting(), "<missing>");

  dialogs.messages.clear();
  settings.write("Quenlow", "Deckweld", "Text1", "/srv/out/");
  runStartup(platform, form);
  // The desktop is still looked up, and still fails, even when a stored value exists, but the
  // stored folder is shown.
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(text1.text(), "/srv/out/");
}

TEST_F(FormLoad, WithoutThePresentationServerOnlyTheNotInstalledMessageShowsAndStartUpEnds) {
  ProcessAutomationRegistry empty;
  Platform bare{dialogs, settings, files, shell, empty, window, window, window, text1, list};
  // With an empty registry, start-up ends after one Ok message, and the output folder step never
  // runs.
  EXPECT_EQ(runStartup(bare, form), StartupOutcome::Ended);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(
      dialogs.messages[0].text,
      "PowerPoint is not installed on this computer. You need to have it installed to use this software "
      "without error.");
  EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(dialogs.messages[0].caption, "Deckweld");
  // The output folder step never ran.
  EXPECT_EQ(text1.text(), "");
  EXPECT_EQ(text1Setting(), "<missing>");
}

TEST_F(FormLoad, TheServerStartedToTestItDoesNotLookInUseAfterwards) {
  runStartup(platform, form);
  // The server that start-up started only to check for it is not left running.
  EXPECT_FALSE(server.running());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormLoad, AServerAlreadyRunningIsLeftRunning) {
  // The server is started before start-up runs, so start-up must neither stop it nor send it Quit.
  registry.createObject("PowerPoint.Application");
  runStartup(platform, form);
  EXPECT_TRUE(server.running());
  EXPECT_TRUE(server.callsStartingWith("Application.Quit").empty());
}

TEST_F(FormLoad, AServerThatRefusesToStartCountsAsMissing) {
  // A server that will not start is treated like an absent one: start-up ends with only the
  // not-installed message.
  server.installed = false;
  EXPECT_EQ(runStartup(platform, form), StartupOutcome::Ended);
  EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{kNotInstalledMessage});
}

}  // namespace
}  // namespace deckweld

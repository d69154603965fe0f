/*
 * Tests how the output folder is chosen and remembered. browseForOutputFolder asks the folder
 * dialog, stores the answer as LastFolderDot and sets Text1 to it with one trailing separator.
 * Each change of Text1 fires rememberOutputFolder, which stores the box's text under the Text1
 * setting. The fixture wires that handler in SetUp, so setting the box is what writes the Text1
 * setting. When either setting cannot be written, a message is shown and the box is still set.
 */
#include <gtest/gtest.h>

#include "TestPlatform.h"
#include "app/OutputFolder.h"
#include "platform/Failure.h"

namespace deckweld {
namespace {

class OutputFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must be bound before any test sets the box, because only this handler copies the box
    // into the Text1 setting; without it every Text1 expectation would read the fallback.
    rig.text1.onChange = [this] { rememberOutputFolder(rig.platform); };
  }
  std::string setting(const std::string& key) {
    // The fallback differs from every real value, including the empty one, so a test can tell an
    // unwritten key from a key written as empty.
    return rig.settings.read("Quenlow", "Deckweld", key, "<missing>");
  }
  test::TestPlatform rig;
};

TEST_F(OutputFolder, CancelChangesNothing) {
  rig.text1.setText("/srv/out/");
  rig.settings.write("Quenlow", "Deckweld", "LastFolderDot", "/srv/before");
  // Clearing the write log after the seeded writes means the emptiness check below sees only
  // writes made by the browse itself.
  rig.settings.writes.clear();
  // An empty answer is how the fake dialog cancels; the box and settings must stay as they were.
  rig.dialogs.folderAnswers = {""};
  browseForOutputFolder(rig.platform);
  ASSERT_EQ(rig.dialogs.folderRequests.size(), 1u);
  // The dialog starts at the remembered LastFolderDot, not at the folder shown in the box.
  EXPECT_EQ(rig.dialogs.folderRequests[0],
            std::make_pair(std::string("Please select folder:"), std::string("/srv/before")));
  EXPECT_EQ(rig.text1.text(), "/srv/out/");
  EXPECT_TRUE(rig.settings.writes.empty());
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

// Each case traces one answer: "/srv/out/" is remembered as "/srv/out" and shown as "/srv/out/";
// the root "/" stays "/" in both places, with no separator added or dropped.
struct Choice {
  std::string chosen;      // what the folder dialog gives
  std::string remembered;  // LastFolderDot afterwards
  std::string shown;       // Text1 afterwards
};

class OutputFolderChoice : public OutputFolder, public ::testing::WithParamInterface<Choice> {};

TEST_P(OutputFolderChoice, IsRememberedAsChosenAndShownWithOneTrailingSeparator) {
  rig.dialogs.folderAnswers = {GetParam().chosen};
  browseForOutputFolder(rig.platform);
  EXPECT_EQ(setting("LastFolderDot"), GetParam().remembered);
  EXPECT_EQ(rig.text1.text(), GetParam().shown);
  EXPECT_EQ(setting("Text1"), GetParam().shown);
  // Add All's folder is another value.
  EXPECT_EQ(setting("LastFolder"), "<missing>");
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OutputFolderChoice,
    ::testing::Values(Choice{"/srv/out", "/srv/out", "/srv/out/"},
                      Choice{"/srv/out/", "/srv/out", "/srv/out/"}, Choice{"/", "/", "/"},
                      Choice{"/home/åsa/Bilder", "/home/åsa/Bilder", "/home/åsa/Bilder/"}));

TEST_F(OutputFolder, TheNextBrowseStartsWhereTheLastEnded) {
  // The second answer cancels, so the second browse only shows where its dialog started.
  rig.dialogs.folderAnswers = {"/srv/first", ""};
  browseForOutputFolder(rig.platform);
  browseForOutputFolder(rig.platform);
  ASSERT_EQ(rig.dialogs.folderRequests.size(), 2u);
  // With nothing remembered yet, the first dialog starts at the empty string.
  EXPECT_EQ(rig.dialogs.folderRequests[0].second, "");
  EXPECT_EQ(rig.dialogs.folderRequests[1].second, "/srv/first");
}

TEST_F(OutputFolder, ChoosingTheShownFolderAgainWritesText1NoMore) {
  rig.text1.setText("/srv/out/");
  rig.settings.writes.clear();
  rig.dialogs.folderAnswers = {"/srv/out"};
  browseForOutputFolder(rig.platform);
  // Choosing the folder the box already shows still stores LastFolderDot, but no Text1 write
  // follows.
  EXPECT_EQ(rig.settings.writes, std::vector<std::string>{"LastFolderDot=/srv/out"});
}

TEST_F(OutputFolder, EveryChangeOfTheBoxIsStored) {
  // The empty string is included, so clearing the box is stored too, as empty.
  for (const char* typed : {"/", "/s", "/sr", ""}) {
    rig.text1.setText(typed);
    EXPECT_EQ(setting("Text1"), typed);
  }
}

// A store that refuses writes of one key.
class RefusingSettings : public test::MemorySettings {
 public:
  void write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override {
    // Only the named key is refused with PermissionDenied; every other key reaches the in-memory
    // store.
    if (key == refused) throw Failure(ErrorNumber::PermissionDenied);
    MemorySettings::write(app, section, key, value);
  }
  std::string refused;
};

TEST_F(OutputFolder, AFailedRememberIsReportedAt104AndTheBoxStillChanges) {
  RefusingSettings store;
  store.refused = "LastFolderDot";
  // The platform uses the refusing store with every other part taken from the rig. The box's
  // handler is rebound to it, so Text1 writes also go through the refusal.
  Platform platform{rig.dialogs, store,      rig.files,  rig.shell, rig.registry,
                    rig.window,  rig.window, rig.window, rig.text1, rig.list};
  rig.text1.onChange = [&] { rememberOutputFolder(platform); };
  rig.dialogs.folderAnswers = {"/srv/out"};
  browseForOutputFolder(platform);
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  // The report names the button handler and the remember step's number. The box and its stored
  // Text1 are still set, so the failed remember does not stop the browse.
  EXPECT_NE(rig.dialogs.messages[0].text.find("in Tarnvale2021/08/31.Form1.PushButton12_Click at line 104"),
            std::string::npos);
  EXPECT_EQ(rig.text1.text(), "/srv/out/");
  EXPECT_EQ(store.read("Quenlow", "Deckweld", "Text1", ""), "/srv/out/");
}

TEST_F(OutputFolder, AFailingText1WriteIsReportedAtTheStepThatSetTheBox) {
  RefusingSettings store;
  store.refused = "Text1";
  Platform platform{rig.dialogs, store,      rig.files,  rig.shell, rig.registry,
                    rig.window,  rig.window, rig.window, rig.text1, rig.list};
  rig.text1.onChange = [&] { rememberOutputFolder(platform); };
  // The first browse chooses the root and the second "/srv"; each Text1 write fails and is
  // reported. The two reports carry different step numbers, so the step that sets the box differs
  // for the root.
  rig.dialogs.folderAnswers = {"/", "/srv"};
  browseForOutputFolder(platform);
  browseForOutputFolder(platform);
  EXPECT_EQ(rig.dialogs.messages.size(), 2u);
  EXPECT_NE(rig.dialogs.messages[0].text.find("at line 108"), std::string::npos);
  EXPECT_NE(rig.dialogs.messages[1].text.find("at line 106"), std::string::npos);
}

}  // namespace
}  // namespace deckweld

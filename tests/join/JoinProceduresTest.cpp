/*
 * Tests CreateTarget and AppendTarget, which build a joined presentation through an automation
 * server, against a fake server that records every call and can be made to fail chosen ones. Each
 * test registers the fake in a TestPlatform registry, describes its source decks in the fake's
 * in-memory decks map under paths in a per-test folder, runs the procedures and checks three
 * things: which numbered steps were reported in dialogs, what the fake saved under the output
 * path, and which calls it saw. Slide labels carry their deck name, kind and id, so an output's
 * label list shows what was copied and in which order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "FakeAutomation.h"
#include "TestPlatform.h"
#include "core/Locations.h"
#include "join/PowerPointJoin.h"
#include "join/SlideCopy.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;
using test::fakeDeck;

// Step numbers of the error reports shown, in order.
std::vector<int> reportedSteps(const test::FakeDialogs& dialogs, const std::string& location) {
  std::vector<int> steps;
  for (const auto& message : dialogs.messages) {
    // A message holding "<location>at line N" yields N; messages for other locations are skipped.
    const auto at = message.text.find(location + "at line ");
    if (at == std::string::npos) continue;
    steps.push_back(std::stoi(message.text.substr(at + location.size() + 8)));
  }
  return steps;
}

std::string readFile(const fs::path& path) {
  // Read as binary so an output's bytes compare exactly before and after a failed append; a
  // missing file reads as empty.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class JoinProcedures : public testing::Test {
 protected:
  void SetUp() override {
    // Named by process id and test name, so every test gets a folder of its own.
    folder = fs::temp_directory_path() / ("deckweld-join-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "decks");
    // Registering the fake lets objects created through t.registry, as t.platform's procedures and
    // the tests below do, reach it.
    server.registerIn(t.registry);
    // The output is both a key in server.saved and a real file, as readFile and fs::exists show.
    output = (folder / "joined.ppt").string();
  }
  void TearDown() override { fs::remove_all(folder); }

  // Describes a deck only in the fake; no file is written under decks/. Ids count up from firstId,
  // so the first slide of kind solid in a.pptx is labelled "a.pptx:solid256".
  std::string deck(const std::string& name, const std::vector<std::string>& kinds, long firstId = 256) {
    const std::string path = (folder / "decks" / name).string();
    server.decks[path] = fakeDeck(kinds, firstId);
    for (auto& slide : server.decks[path].slides) slide.label = name + ":" + slide.label;
    return path;
  }

  std::vector<std::string> outputLabels() {
    std::vector<std::string> labels;
    // at throws when nothing was saved under output, so this is called only after a save is
    // expected.
    for (const auto& slide : server.saved.at(output).deck.slides) labels.push_back(slide.label);
    return labels;
  }

  fs::path folder;
  std::string output;
  test::TestPlatform t;
  test::FakeAutomationServer server;
};

TEST_F(JoinProcedures, AServerThatCannotBeStartedReportsEveryStepThatUsesItAndMakesNoFile) {
  // With no server, each step that needs one reports; the list fixes exactly which steps those
  // are.
  server.installed = false;
  const std::string source = deck("a.pptx", {"solid"});
  CreateTarget(t.platform, source, output);
  EXPECT_EQ(reportedSteps(t.dialogs, location::CreateTarget),
            (std::vector<int>{102, 106, 110, 114, 118, 132, 136}));
  EXPECT_FALSE(fs::exists(output));
}

struct SaveCase {
  const char* name;
  long formatOneFailure;  // 0: the format-1 save succeeds
  bool fallbackFails;
  int expectedFormat;  // 0: nothing saved
  std::vector<int> reports;
};

class CreateTargetSaves : public JoinProcedures, public testing::WithParamInterface<SaveCase> {};

TEST_P(CreateTargetSaves, FallsBackToOpenXmlOnlyOnTheUnspecifiedFailure) {
  const SaveCase& c = GetParam();
  const std::string source = deck("a.pptx", {"solid", "master"});
  if (c.formatOneFailure != 0) {
    // Fails only the SaveAs whose format argument is 1, found by the ",1) of" text of the recorded
    // call, with the case's error number.
    server.failWhen(
        [](const std::string& call) {
          return call.find("SaveAs(") != std::string::npos && call.find(",1) of") != std::string::npos;
        },
        c.formatOneFailure, "refused");
  }
  if (c.fallbackFails) {
    // Also fails the format-24 save, the fallback, with number 75.
    server.failWhen([](const std::string& call) { return call.find(",24) of") != std::string::npos; }, 75,
                    "disk full");
  }
  CreateTarget(t.platform, source, output);
  EXPECT_EQ(reportedSteps(t.dialogs, location::CreateTarget), c.reports);
  // expectedFormat 0 means no save was recorded under output at all.
  if (c.expectedFormat == 0) {
    EXPECT_FALSE(server.saved.count(output));
  } else {
    ASSERT_TRUE(server.saved.count(output));
    EXPECT_EQ(server.saved.at(output).format, c.expectedFormat);
    EXPECT_EQ(outputLabels(), (std::vector<std::string>{"a.pptx:solid256", "a.pptx:master257"}));
  }
  // The server is quit whatever happened to the saves.
  EXPECT_FALSE(server.running());
  EXPECT_EQ(t.window.pointer(), Pointer::Hourglass);
}

// The same number in either sign leads to a format-24 save; number 70 gets no retry and no report;
// a fallback that fails too reports step 126 and saves nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CreateTargetSaves,
                         testing::Values(SaveCase{"FormatOne", 0, false, 1, {}},
                                         SaveCase{"UnspecifiedFailureNegative", -2147467259L, false, 24, {}},
                                         SaveCase{"UnspecifiedFailurePositive", 2147467259L, false, 24, {}},
                                         SaveCase{"OtherFailureIsSilentAndNotRetried", 70, false, 0, {}},
                                         SaveCase{"FailingFallbackIsReported", -2147467259L, true, 0, {126}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(JoinProcedures, AnEmptyFirstFileReportsTheCopyAndIsStillSaved) {
  const std::string source = deck("empty.pptx", {});
  CreateTarget(t.platform, source, output);
  // Only the copy step reports; the save still runs, so the output exists.
  EXPECT_EQ(reportedSteps(t.dialogs, location::CreateTarget), (std::vector<int>{114}));
  EXPECT_TRUE(fs::exists(output));
}

TEST_F(JoinProcedures, AppendingAddsEverySlideAfterThoseAlreadyJoined) {
  const std::string a = deck("a.pptx", {"solid", "gradient"});
  // b's ids start at 300, keeping its labels apart from a's.
  const std::string b = deck("b.pptx", {"master", "pattern", "texture"}, 300);
  CreateTarget(t.platform, a, output);
  AppendTarget(t.platform, b, output);
  // The streamed front() is evaluated only when the expectation fails, that is when messages is
  // not empty.
  EXPECT_TRUE(t.dialogs.messages.empty()) << t.dialogs.messages.front().text;
  EXPECT_EQ(outputLabels(),
            (std::vector<std::string>{"a.pptx:solid256", "a.pptx:gradient257", "b.pptx:master300",
                                      "b.pptx:pattern301", "b.pptx:texture302"}));
  EXPECT_EQ(server.saved.at(output).format, 1);
  EXPECT_FALSE(server.running());
}

TEST_F(JoinProcedures, AnUnopenableSourceLeavesTheOutputAsItWas) {
  const std::string a = deck("a.pptx", {"solid"});
  CreateTarget(t.platform, a, output);
  // Snapshot of the output's bytes, compared after the failed append.
  const std::string before = readFile(output);
  // missing.pptx was never described to the fake, so opening it fails.
  AppendTarget(t.platform, (folder / "decks" / "missing.pptx").string(), output);
  EXPECT_EQ(reportedSteps(t.dialogs, location::AppendTarget), (std::vector<int>{112, 122}));
  EXPECT_EQ(readFile(output), before);
  // A single SaveAs in the log means the append did not save.
  EXPECT_EQ(server.callsStartingWith("Presentation.SaveAs").size(), 1u);  // only CreateTarget's
  EXPECT_FALSE(server.running());
}

TEST_F(JoinProcedures, AnUnopenableOutputSavesNothing) {
  const std::string a = deck("a.pptx", {"solid"});
  const std::string b = deck("b.pptx", {"solid"}, 300);
  CreateTarget(t.platform, a, output);
  const std::string before = readFile(output);
  // Only opening the output fails; the source still opens.
  server.failCallsStartingWith("Presentations.Open(" + output, -2147467259L, "damaged");
  AppendTarget(t.platform, b, output);
  EXPECT_EQ(reportedSteps(t.dialogs, location::AppendTarget), (std::vector<int>{118, 122}));
  EXPECT_EQ(readFile(output), before);
  EXPECT_EQ(server.callsStartingWith("Presentation.SaveAs").size(), 1u);
}

TEST_F(JoinProcedures, APresentationOpenBeforeTheAppendIsNeitherCopiedNorSaved) {
  const std::string a = deck("a.pptx", {"solid"});
  const std::string b = deck("b.pptx", {"pattern"}, 300);
  const std::string other = deck("other.pptx", {"texture"}, 400);
  CreateTarget(t.platform, a, output);
  // Someone left a presentation open in the server.
  t.registry.createObject(automation::kApplicationClass)->presentations()->open(other);
  AppendTarget(t.platform, b, output);
  EXPECT_EQ(outputLabels(), (std::vector<std::string>{"a.pptx:solid256", "b.pptx:pattern300"}));
  EXPECT_FALSE(server.saved.count(other));
}

// What each procedure says it did to the output, which the join counts by.
struct ResultCase {
  const char* name;
  bool append;  // AppendTarget after a CreateTarget of one slide; else CreateTarget
  int slides;   // of the source; -1: the server cannot open it
  std::function<void(test::FakeAutomationServer&)> faults;
  EntryResult expected;
  std::vector<int> reports;  // steps reported under the procedure's location
};

class ProcedureResults : public JoinProcedures, public testing::WithParamInterface<ResultCase> {};

TEST_P(ProcedureResults, TellTheSlidesTheSavedOutputGained) {
  const ResultCase& c = GetParam();
  const std::string first = deck("first.pptx", {"solid"}, 200);
  std::string source = (folder / "decks" / "source.ppt").string();
  // With slides below zero no deck is described, so source.ppt is a path the fake cannot open.
  if (c.slides >= 0)
    source = deck("source.ppt", std::vector<std::string>(static_cast<std::size_t>(c.slides), "master"));
  if (c.append) CreateTarget(t.platform, first, output);
  // Counting the saves after the create lets the check below see whether the procedure under test
  // saved.
  const auto savesBefore = server.callsStartingWith("Presentation.SaveAs").size();
  // Faults go in after the create, so only the procedure under test meets them.
  if (c.faults) c.faults(server);
  const EntryResult result =
      c.append ? AppendTarget(t.platform, source, output) : CreateTarget(t.platform, source, output);
  EXPECT_EQ(result.sourceSlides, c.expected.sourceSlides);
  EXPECT_EQ(result.slidesSaved, c.expected.slidesSaved);
  EXPECT_EQ(result.saved, c.expected.saved);
  EXPECT_EQ(result.passedOver, c.expected.passedOver);
  EXPECT_EQ(result.reason, c.expected.reason);
  EXPECT_EQ(reportedSteps(t.dialogs, c.append ? location::AppendTarget : location::CreateTarget), c.reports);
  // What was not saved did not touch the output.
  if (!result.saved && c.append) {
    EXPECT_EQ(outputLabels(), std::vector<std::string>{"first.pptx:solid200"});
  }
  if (c.slides < 0) {
    EXPECT_EQ(server.callsStartingWith("Presentation.SaveAs").size(), savesBefore);
  }
  EXPECT_FALSE(server.running());
}

void refuseFormatOneSave(test::FakeAutomationServer& server, long number, const std::string& description) {
  server.failWhen([](const std::string& call) { return call.find(",1) of") != std::string::npos; }, number,
                  description);
}

// The cases separate reported failures from silent ones: an unopenable source reports steps, while
// an aborted open or a save refused with number 70 reports nothing and keeps the server's
// description as the reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcedureResults,
    testing::Values(
        ResultCase{"Created", false, 3, {}, EntryResult{3, 3, true, false, {}}, {}},
        ResultCase{
            "CreatedAsOpenXml",
            false,
            2,
            [](auto& server) { refuseFormatOneSave(server, ErrorNumber::AutomationUnspecified, "not 97"); },
            EntryResult{2, 2, true, false, {}},
            {}},
        // Nothing to make the output of: no save, so no other presentation
        // can be written under its name.
        ResultCase{
            "CreateFromAnUnopenableFile", false, -1, {}, EntryResult{-1, 0, false, false, {}}, {110, 114}},
        ResultCase{"CreatePassedOver",
                   false,
                   -1,
                   [](auto& server) {
                     // Every open is aborted with OperationAborted.
                     server.failCallsStartingWith("Presentations.Open(", ErrorNumber::OperationAborted,
                                                  "gave up");
                   },
                   EntryResult{-1, 0, false, true, "gave up"},
                   {}},
        ResultCase{"CreateSaveRefusedWithoutAReport",
                   false,
                   2,
                   [](auto& server) { refuseFormatOneSave(server, 70, "Permission denied"); },
                   EntryResult{2, 0, false, false, "Permission denied"},
                   {}},
        ResultCase{"Appended", true, 2, {}, EntryResult{2, 2, true, false, {}}, {}},
        ResultCase{"AppendedEmpty", true, 0, {}, EntryResult{0, 0, true, false, {}}, {}},
        ResultCase{"AppendPassedOver",
                   true,
                   -1,
                   [](auto& server) {
                     // Installed after the create, this failure can only meet the append's opens.
                     server.failCallsStartingWith("Presentations.Open(/", ErrorNumber::OperationAborted,
                                                  "gave up", 1);
                   },
                   EntryResult{-1, 0, false, true, "gave up"},
                   {}},
        ResultCase{"AppendSaveFailsAsOnAFullDisk",
                   true,
                   2,
                   [](auto& server) {
                     // Both saves fail: format 1 with the number that leads to the fallback, then
                     // format 24 with 61, which is reported as step 130.
                     refuseFormatOneSave(server, ErrorNumber::AutomationUnspecified, "not 97");
                     server.failWhen(
                         [](const std::string& call) { return call.find(",24) of") != std::string::npos; },
                         61, "Disk full");
                   },
                   EntryResult{2, 0, false, false, "Disk full"},
                   {130}},
        ResultCase{"AppendSaveRefusedWithoutAReport",
                   true,
                   1,
                   [](auto& server) { refuseFormatOneSave(server, 70, "Permission denied"); },
                   EntryResult{1, 0, false, false, "Permission denied"},
                   {}}),
    [](const auto& param) { return std::string(param.param.name); });

// The calls the slide copy makes on the pasted slide's background, by kind.
struct CopyCase {
  const char* kind;
  std::vector<std::string> fillCalls;
};

class SlideCopyByBackground : public JoinProcedures, public testing::WithParamInterface<CopyCase> {};

TEST_P(SlideCopyByBackground, RebuildsTheBackgroundItHadInItsSource) {
  const std::string a = deck("a.pptx", {"master"});
  const std::string b = deck("b.pptx", {GetParam().kind}, 300);
  CreateTarget(t.platform, a, output);
  // Clearing the log leaves only the append's calls.
  server.calls.clear();
  AppendTarget(t.platform, b, output);
  EXPECT_TRUE(t.dialogs.messages.empty()) << t.dialogs.messages.front().text;

  std::vector<std::string> fillCalls;
  for (const auto& call : server.calls) {
    // Fill calls logged with " on <slide>" act on a slide; the target text is cut off so cases
    // compare by call alone.
    if (call.rfind("Fill.", 0) == 0 && call.find(" on ") != std::string::npos) {
      fillCalls.push_back(call.substr(0, call.find(" on ")));
    }
  }
  std::vector<std::string> expected = GetParam().fillCalls;
  // Every kind but master first sets visibility and both colours, then its own calls; master makes
  // none of them.
  if (std::string(GetParam().kind) != "master") {
    expected.insert(expected.begin(), {"Fill.Visible=-1", "Fill.ForeColor=fore", "Fill.BackColor=back"});
  }
  // Picture paths vary; compare the call names.
  for (auto& call : fillCalls) {
    if (call.rfind("Fill.UserPicture(", 0) == 0) call = "Fill.UserPicture";
  }
  EXPECT_EQ(fillCalls, expected);
  // A slide with its own background turns off following the master exactly once; a master slide
  // never does.
  EXPECT_EQ(server.callsStartingWith("SlideRange.FollowMasterBackground=0").size(),
            std::string(GetParam().kind) == "master" ? 0u : 1u);
  EXPECT_EQ(outputLabels().size(), 2u);
}

// usertexture and picture add nothing beyond the common colour calls, and gradient is rebuilt from
// a picture.
INSTANTIATE_TEST_SUITE_P(Kinds, SlideCopyByBackground,
                         testing::Values(CopyCase{"master", {}},
                                         CopyCase{"solid", {"Fill.Transparency=0", "Fill.Solid"}},
                                         CopyCase{"pattern", {"Fill.Patterned(5)"}},
                                         CopyCase{"texture", {"Fill.PresetTextured(7)"}},
                                         CopyCase{"usertexture", {}}, CopyCase{"picture", {}},
                                         CopyCase{"gradient", {"Fill.UserPicture"}}),
                         [](const auto& param) { return std::string(param.param.kind); });

TEST_F(JoinProcedures, AGradientTravelsAsAnImageOfTheBackgroundAloneThatIsGoneAfterwards) {
  const std::string a = deck("a.pptx", {"master"});
  const std::string b = deck("b.pptx", {"gradient", "gradient"}, 300);
  CreateTarget(t.platform, a, output);
  server.calls.clear();
  AppendTarget(t.platform, b, output);

  // Shapes and master shapes are hidden for the export and shown again.
  std::vector<std::string> sequence;
  for (const auto& call : server.calls) {
    for (const char* what :
         {"Shapes.Range.Visible", "Slide.DisplayMasterShapes=", "Slide.Export(", "Fill.UserPicture("}) {
      // Each matching call is kept up to " of ", so the order across both slides is compared as
      // one sequence.
      if (call.find(what) != std::string::npos) sequence.push_back(call.substr(0, call.find(" of ")));
    }
  }
  // The id is appended straight to the folder text with no separator, as the SlideImagePath test
  // below shows, so these images sit beside decks/ in the test folder.
  const std::string image300 = (folder / "decks").string() + "300.png";
  const std::string image301 = (folder / "decks").string() + "301.png";
  EXPECT_EQ(
      sequence,
      (std::vector<std::string>{
          "Shapes.Range.Visible=0 on b.pptx:gradient300", "Slide.DisplayMasterShapes=0",
          "Slide.Export(" + image300 + ",PNG)", "Fill.UserPicture(" + image300 + ") on b.pptx:gradient300",
          "Slide.DisplayMasterShapes=-1", "Shapes.Range.Visible=-1 on b.pptx:gradient300",
          "Shapes.Range.Visible=0 on b.pptx:gradient301", "Slide.DisplayMasterShapes=0",
          "Slide.Export(" + image301 + ",PNG)", "Fill.UserPicture(" + image301 + ") on b.pptx:gradient301",
          "Slide.DisplayMasterShapes=-1", "Shapes.Range.Visible=-1 on b.pptx:gradient301"}));
  // The exported images are deleted once used.
  EXPECT_FALSE(fs::exists(image300));
  EXPECT_FALSE(fs::exists(image301));
}

TEST_F(JoinProcedures, TheSlideImageNeverTouchesAFileThatWasThere) {
  const std::string a = deck("a.pptx", {"master"});
  const std::string b = deck("b.pptx", {"gradient"}, 300);
  // Takes the name the gradient slide's image would get.
  const fs::path taken = (folder / "decks").string() + "300.png";
  { std::ofstream(taken) << "the user's own picture"; }
  CreateTarget(t.platform, a, output);
  AppendTarget(t.platform, b, output);
  EXPECT_TRUE(t.dialogs.messages.empty());
  EXPECT_EQ(readFile(taken), "the user's own picture");
  const auto pictures = server.callsStartingWith("Fill.UserPicture(");
  ASSERT_EQ(pictures.size(), 1u);
  // The picture comes from another name, and not one marked missing.
  EXPECT_EQ(pictures[0].find(taken.string()), std::string::npos);
  EXPECT_EQ(pictures[0].find("[missing]"), std::string::npos);
  // Nothing but the user's file is left beside the folder.
  int pngs = 0;
  // Counts the .png files in the test folder, where decks300.png sits beside decks/.
  for (const auto& entry : fs::directory_iterator(folder)) pngs += entry.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
}

TEST_F(JoinProcedures, AnImageThatCannotBeWrittenIsReportedAtExportAndPicture) {
  const std::string a = deck("a.pptx", {"master"});
  const std::string b = deck("b.pptx", {"gradient"}, 300);
  // Every export fails with number 75.
  server.failCallsStartingWith("Slide.Export(", 75, "cannot write the image");
  CreateTarget(t.platform, a, output);
  AppendTarget(t.platform, b, output);
  // The failed export reports, and so does the picture fill that would have used its image.
  EXPECT_EQ(reportedSteps(t.dialogs, location::CopyWithSourceFormating), (std::vector<int>{146, 148}));
  // No image file is left behind after the failed export.
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_NE(entry.path().extension(), ".png");
}

TEST_F(JoinProcedures, AFailingFillTypeSkipsTheChoiceAndTheNextSlideStillComes) {
  const std::string a = deck("a.pptx", {"master"});
  const std::string b = deck("b.pptx", {"solid", "pattern"}, 300);
  // Only reading the first slide's fill type fails.
  server.failWhen([](const std::string& call) { return call == "Fill.Type of b.pptx:solid300"; }, 438,
                  "Object doesn't support this property or method");
  CreateTarget(t.platform, a, output);
  AppendTarget(t.platform, b, output);
  EXPECT_EQ(reportedSteps(t.dialogs, location::CopyWithSourceFormating), (std::vector<int>{122}));
  // The first slide's solid rebuild is skipped, while the second slide's pattern is still applied.
  EXPECT_TRUE(server.callsStartingWith("Fill.Solid").empty());
  EXPECT_EQ(server.callsStartingWith("Fill.Patterned(5)").size(), 1u);
}

TEST_F(JoinProcedures, AnEmptySourceAppendsNothingAndSaysNothing) {
  const std::string a = deck("a.pptx", {"solid"});
  const std::string empty = deck("empty.pptx", {}, 300);
  CreateTarget(t.platform, a, output);
  AppendTarget(t.platform, empty, output);
  EXPECT_TRUE(t.dialogs.messages.empty());
  EXPECT_EQ(outputLabels(), (std::vector<std::string>{"a.pptx:solid256"}));
}

TEST(SlideImagePath, PutsTheIdDirectlyAfterTheFolderText) {
  // The folder text is used as given: nothing is inserted, and a trailing slash already there
  // stays single.
  EXPECT_EQ(slideImagePath("/home/u/Decks", 257), "/home/u/Decks257.png");
  EXPECT_EQ(slideImagePath("/", 257), "/257.png");
}

}  // namespace
}  // namespace deckweld

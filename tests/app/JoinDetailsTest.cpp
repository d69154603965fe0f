// The Details of the end message: when it is offered, and what it says of
// each file.
#include <gtest/gtest.h>

#include "join/JoinDetails.h"
#include "join/JoinDriver.h"

namespace deckweld {
namespace {

constexpr automation::SlideSize kWide{12192000, 6858000};
constexpr automation::SlideSize kStandard{9144000, 6858000};

EntryAccount whole(const std::string& source, int slides) {
  EntryAccount entry;
  entry.source = source;
  entry.result.sourceSlides = slides;
  entry.result.slidesSaved = slides;
  entry.result.saved = true;
  entry.result.sourceSize = kWide;
  entry.result.outputSize = kWide;
  return entry;
}

struct DetailsCase {
  const char* name;
  void (*change)(EntryAccount&);
  bool offered;
};

class DetailsOffered : public ::testing::TestWithParam<DetailsCase> {};

// Only what changed a file or left something out is worth a button: a file
// merely read through LibreOffice, or of an unknown size, is not.
TEST_P(DetailsOffered, OnlyWhenAFileWasChangedOrNotWhollyJoined) {
  std::vector<EntryAccount> entries = {whole("/decks/a.pptx", 2), whole("/decks/b.pptx", 3)};
  GetParam().change(entries[1]);
  EXPECT_EQ(joinHasDetails(entries), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DetailsOffered,
    ::testing::Values(
        DetailsCase{"Nothing", [](EntryAccount&) {}, false},
        DetailsCase{"ReadThroughLibreOffice", [](EntryAccount& e) { e.result.converted = true; }, false},
        DetailsCase{"SizeUnknown", [](EntryAccount& e) { e.result.sourceSize = {}; }, false},
        DetailsCase{"Fitted", [](EntryAccount& e) { e.result.outputSize = kStandard; }, true},
        // 4:3 into 16:9: centred at a factor of 1, still not as it was.
        DetailsCase{"Centred", [](EntryAccount& e) { e.result.sourceSize = kStandard; }, true},
        DetailsCase{"SlideLeftOut", [](EntryAccount& e) { e.result.slidesSaved = 2; }, true},
        DetailsCase{"FileLeftOut", [](EntryAccount& e) { e.result = EntryResult{}; }, true},
        DetailsCase{"MacrosLost",
                    [](EntryAccount& e) { e.result.notCarriedOver = {"macros (/ppt/vbaProject.bin)"}; },
                    true}),
    [](const auto& param) { return std::string(param.param.name); });

// A paragraph per file, by its name: what was joined, why it is short, and a
// line for each thing that happened to it. Sizes read as the file list's look
// at a file gives them; a reason does not say the file's path again, and the
// fonts a deck does not carry are one line.
TEST(JoinDetailsText, TellsEachFileWhatHappenedToIt) {
  EntryAccount fitted = whole("/decks/wide.pptx", 2);
  fitted.result.sourceSize = kWide;
  fitted.result.outputSize = kStandard;
  EntryAccount damaged = whole("/decks/old.ppt", 3);
  damaged.result.slidesSaved = 1;
  damaged.result.converted = true;
  damaged.result.notCarriedOver = {"macros (/ppt/vbaProject.bin)", "font Arial Narrow (not embedded)",
                                   "font Georgia (not embedded)", "font Verdana (not embedded)"};
  damaged.firstReport = "slide 2 could not be copied";
  damaged.reports = {"slide 2 could not be copied", "/decks/old.ppt: slide 3 could not be copied"};
  EntryAccount missing;
  missing.source = "/decks/gone.pptx";
  missing.firstReport = "/decks/gone.pptx: the file is not a presentation.";
  missing.reports = {missing.firstReport};
  EntryAccount oneFont = whole("/decks/c.pptx", 1);
  oneFont.result.notCarriedOver = {"font Calibri (not embedded)"};

  EXPECT_EQ(joinDetailsText({whole("/decks/a.pptx", 1), fitted, damaged, missing, oneFont}),
            "a.pptx: 1 slide joined\n"
            "\n"
            "wide.pptx: 2 slides joined\n"
            "  fitted from 33.87 x 19.05 cm (16:9) to 25.4 x 19.05 cm (4:3), scaled by 0.75\n"
            "\n"
            "old.ppt: not wholly joined: only 1 of its 3 slides was joined: slide 2 could not be copied\n"
            "  also: slide 3 could not be copied\n"
            "  read through LibreOffice\n"
            "  not carried over: macros (/ppt/vbaProject.bin)\n"
            "  not carried over: fonts Arial Narrow, Georgia, Verdana (not embedded)\n"
            "\n"
            "gone.pptx: not wholly joined: the file is not a presentation.\n"
            "\n"
            "c.pptx: 1 slide joined\n"
            "  not carried over: font Calibri (not embedded)");
}

struct CountCase {
  const char* name;
  int joined;
  int files;
  const char* inPart;   // the end message of a join that left files out
  const char* stopped;  // the end message of a stopped join
};

class EndMessageCounts : public ::testing::TestWithParam<CountCase> {};

// The verb goes with the files counted first: "1 of 4 files is".
TEST_P(EndMessageCounts, SayIsForOneFileAndAreForOthers) {
  const CountCase& c = GetParam();
  EXPECT_EQ(joinedInPartMessage(c.joined, c.files), c.inPart);
  EXPECT_EQ(joinStoppedMessage(c.joined, c.files), c.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, EndMessageCounts,
    ::testing::Values(
        CountCase{
            "None", 0, 2,
            "Done.\r\nOnly 0 of 2 files are wholly in joined.ppt. The error report before this message names "
            "the others.",
            "Joining was stopped. 0 of 2 files are in joined.ppt."},
        CountCase{
            "One", 1, 2,
            "Done.\r\nOnly 1 of 2 files is wholly in joined.ppt. The error report before this message names "
            "the others.",
            "Joining was stopped. 1 of 2 files is in joined.ppt."},
        CountCase{
            "Several", 3, 4,
            "Done.\r\nOnly 3 of 4 files are wholly in joined.ppt. The error report before this message names "
            "the others.",
            "Joining was stopped. 3 of 4 files are in joined.ppt."}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld

// The slide transfer called directly on presentations built by the tests: a
// pasted slide arrives with what it names and binds to the target's design;
// a design applied to pasted slides arrives once; jumps between slides of a
// source follow their copies, and those still waiting when the target is
// saved are removed by the ledger's hook; the ledger belongs to its target;
// a source slide parsed for a paste is let go when the next paste begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Part.h"
#include "engine/package/PartName.h"
#include "engine/transfer/SlideTransfer.h"
#include "engine/transfer/TransferLedger.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/TempFolder.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine {
namespace {

namespace db = deckbuilder;
using testsupport::PackageView;

class TransferTest : public ::testing::Test {
 protected:
  std::shared_ptr<PresentationDocument> build(const db::DeckBuilder& deck) {
    const std::string path = temp_.file(deck.deckName() + ".pptx");
    deck.save(path);
    return PresentationDocument::open(path);
  }

  // One plain slide on the default design.
  std::shared_ptr<PresentationDocument> plainTarget() {
    db::DeckBuilder deck("Target");
    deck.addSlide(db::SlideSpec());
    return build(deck);
  }

  // Pastes slide `number` (from 1) of `source` at the end of `target`;
  // returns the new slide part.
  static std::string paste(PresentationDocument& target, const std::shared_ptr<PresentationDocument>& source,
                           int number) {
    const std::string slide = source->slides().at(static_cast<std::size_t>(number) - 1).part;
    const std::vector<std::string> pasted = pasteSlides(target, {{source, slide}});
    EXPECT_EQ(pasted.size(), 1u);
    return pasted.empty() ? std::string() : pasted.front();
  }

  // Gives the pasted slide the design of its source slide, as the join does.
  static void applySourceDesign(PresentationDocument& target, const std::string& pasted,
                                PresentationDocument& source, int number) {
    Part& sourceSlide = source.package().part(source.slides().at(static_cast<std::size_t>(number) - 1).part);
    applyDesign(target, target.package().part(pasted), source, source.layoutOf(sourceSlide));
  }

  std::string save(PresentationDocument& document, const std::string& name) {
    const std::string path = temp_.file(name);
    document.save(path, true);
    for (const std::string& problem : testsupport::checkPackage(path))
      ADD_FAILURE() << name << ": " << problem;
    return path;
  }

  static std::string withoutSlash(const std::string& part) {
    return !part.empty() && part.front() == '/' ? part.substr(1) : part;
  }

  testsupport::TempFolder temp_;
};

TEST_F(TransferTest, APastedSlideBringsWhatItNamesAndTakesALayoutOfTheTargetsDesign) {
  db::DeckBuilder deck("Source");
  deck.addSlide(db::SlideSpec()
                    .withLayout(1)
                    .withPicture(db::PictureSpec::drawn(64, 48, db::PictureSpec::Style::Rings))
                    .withNotes("Spoken words"));
  const auto source = build(deck);
  const auto target = plainTarget();
  const std::vector<Part*> mastersBefore = target->masters();

  const std::string pasted = paste(*target, source, 1);
  ASSERT_EQ(target->slides().size(), 2u);
  EXPECT_EQ(target->indexOfSlide(pasted), 2);
  Part& master = target->masterOf(target->layoutOf(target->package().part(pasted)));
  EXPECT_EQ(target->masters(), mastersBefore) << "a paste alone brings no design";
  EXPECT_EQ(&master, mastersBefore.front());

  const PackageView saved(save(*target, "pasted.pptx"));
  const std::string slide = withoutSlash(pasted);
  EXPECT_FALSE(saved.related(slide, "image").empty()) << "the picture came along";
  const std::string notes = saved.related(slide, "notesSlide");
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(saved.content(notes).find("Spoken words"), std::string::npos);
}

TEST_F(TransferTest, ADesignAppliedToPastedSlidesArrivesOnce) {
  db::DesignSpec night;
  night.name = "Night";
  night.background = db::Background::solid(db::Colour::rgbValue(0x101030));
  db::DeckBuilder deck("Night deck");
  const int design = deck.addDesign(night);
  deck.addSlide(db::SlideSpec().onDesign(design));
  deck.addSlide(db::SlideSpec().onDesign(design).withLayout(1));
  deck.addSlide(db::SlideSpec());  // the default design, alike in both decks
  const auto source = build(deck);
  const auto target = plainTarget();
  const std::size_t mastersBefore = target->masters().size();

  std::vector<Part*> masters;
  for (int number = 1; number <= 3; ++number) {
    const std::string pasted = paste(*target, source, number);
    applySourceDesign(*target, pasted, *source, number);
    masters.push_back(&target->masterOf(target->layoutOf(target->package().part(pasted))));
  }
  EXPECT_EQ(target->masters().size(), mastersBefore + 1) << "the night design, once";
  EXPECT_EQ(masters[0], masters[1]) << "both night slides share the copy";
  EXPECT_NE(masters[0], masters[2]);
  EXPECT_EQ(masters[2], target->masters().front()) << "the default design is found in the target";
  save(*target, "designs.pptx");
}

// Slide 1 of the source jumps to its slide 2. Pasted on its own, the jump
// waits and the save removes it with the click that names it; pasted with
// slide 2 after it, the jump points at that copy.
struct JumpCase {
  const char* name;
  bool pasteTheSlideJumpedTo;
};

class WaitingJumps : public TransferTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(WaitingJumps, FollowTheirSlideOrAreRemovedBeforeTheSave) {
  db::DeckBuilder deck("Jumps");
  deck.addSlide(db::SlideSpec().withJumpTo(2, "Onwards"));
  deck.addSlide(db::SlideSpec());
  const auto source = build(deck);
  const auto target = plainTarget();
  const std::string first = paste(*target, source, 1);
  std::string second;
  if (GetParam().pasteTheSlideJumpedTo) second = paste(*target, source, 2);

  const PackageView saved(save(*target, "jumps.pptx"));
  const std::string slide = withoutSlash(first);
  std::vector<std::string> jumpTargets;
  for (const PackageView::Rel& rel : saved.rels(slide)) {
    if (rel.type.size() >= 6 && rel.type.compare(rel.type.size() - 6, 6, "/slide") == 0)
      jumpTargets.push_back(rel.part);
  }
  const bool clickNamed = saved.content(slide).find("hlinksldjump") != std::string::npos;
  if (GetParam().pasteTheSlideJumpedTo) {
    EXPECT_EQ(jumpTargets, std::vector<std::string>{withoutSlash(second)});
    EXPECT_TRUE(clickNamed);
  } else {
    EXPECT_TRUE(jumpTargets.empty()) << "a jump to a slide that never came is removed";
    EXPECT_FALSE(clickNamed) << "with the click that named it";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitingJumps,
                         ::testing::Values(JumpCase{"Alone", false}, JumpCase{"WithItsTarget", true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(TransferTest, TheLedgerBelongsToItsTargetAndRemembersCopiesPerSource) {
  db::DeckBuilder deck("Two");
  deck.addSlide(db::SlideSpec());
  deck.addSlide(db::SlideSpec());
  const auto source = build(deck);
  const auto target = plainTarget();
  const auto other = plainTarget();
  EXPECT_EQ(target->ledger(), nullptr) << "nothing pasted yet";

  const std::string pasted = paste(*target, source, 2);
  TransferLedger& ledger = TransferLedger::of(*target);
  EXPECT_EQ(target->ledger(), &ledger);
  EXPECT_EQ(&TransferLedger::of(*target), &ledger);
  EXPECT_NE(&TransferLedger::of(*other), &ledger);

  const std::string sourceSlide = partKey(source->slides()[1].part);
  const std::string* copy = ledger.pastedCopyOf(source->serial(), sourceSlide);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(*copy, pasted);
  EXPECT_EQ(ledger.pastedCopyOf(source->serial(), partKey(source->slides()[0].part)), nullptr);
  EXPECT_EQ(ledger.pastedCopyOf(other->serial(), sourceSlide), nullptr);
  EXPECT_EQ(TransferLedger::of(*other).pastedCopyOf(source->serial(), sourceSlide), nullptr);
}

// What happens to slide 1 of the source between its paste and the paste of
// slide 2: nothing, parsed by the caller before its paste, or changed after.
struct ReadForPasteCase {
  const char* name;
  bool parsedBefore;
  bool changedAfter;
  bool parsedAfterTheNextPaste;
};

class SlidesReadForPaste : public TransferTest, public ::testing::WithParamInterface<ReadForPasteCase> {};

TEST_P(SlidesReadForPaste, AreLetGoWhenTheNextPasteBeginsUnlessSomeoneElseHoldsThem) {
  db::DeckBuilder deck("Read");
  deck.addSlide(db::SlideSpec().withTitle("First"));
  deck.addSlide(db::SlideSpec().withTitle("Second"));
  const auto source = build(deck);
  const auto target = plainTarget();
  Part& first = source->package().part(source->slides()[0].part);
  if (GetParam().parsedBefore) first.xml();

  paste(*target, source, 1);
  EXPECT_TRUE(first.xmlLoaded()) << "the reads that follow a paste find the slide parsed";
  if (GetParam().changedAfter) {
    first.xml().document_element().append_attribute("show") = "0";
    first.markChanged();
  }
  paste(*target, source, 2);
  EXPECT_EQ(first.xmlLoaded(), GetParam().parsedAfterTheNextPaste);
  EXPECT_TRUE(source->package().part(source->slides()[1].part).xmlLoaded());

  // A slide let go is read again from its package when it is wanted.
  const std::string again = paste(*target, source, 1);
  const PackageView saved(save(*target, "read.pptx"));
  EXPECT_NE(saved.content(withoutSlash(again)).find("First"), std::string::npos);
  EXPECT_EQ(saved.content(withoutSlash(again)).find("show=\"0\"") != std::string::npos,
            GetParam().changedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlidesReadForPaste,
                         ::testing::Values(ReadForPasteCase{"Untouched", false, false, false},
                                           ReadForPasteCase{"ParsedBefore", true, false, true},
                                           ReadForPasteCase{"ChangedAfter", false, true, true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace deckweld::engine

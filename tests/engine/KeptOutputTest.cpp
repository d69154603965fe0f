// The join's output between its steps: closed after every file (the
// application quits) and opened again for the next, it is the presentation
// saved, not a new reading of the file, while the file is the one written
// last; saves held back leave a whole presentation on the disk at every
// moment, and completing them writes the last.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/automation/CheckpointClock.h"
#include "engine/automation/KeptPresentations.h"
#include "engine/automation/PresentationObject.h"
#include "engine/model/PresentationDocument.h"
#include "platform/Failure.h"
#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using namespace deckbuilder;
using automation::ppSaveAsOpenXMLPresentation;

std::string writeDeck(const std::string& path, int slides) {
  DeckBuilder deck(std::filesystem::path(path).stem().string());
  for (int s = 0; s < slides; ++s) deck.addSlide(SlideSpec());
  deck.save(path);
  return path;
}

// The slides the file holds, read from the disk as another program would.
std::size_t slidesOnDisk(const std::string& path) {
  return PresentationDocument::open(path)->slides().size();
}

// A clock the test moves: still, every save after a write is held back;
// moved on past the checkpoint interval before each save, every save is
// written.
class TestClock : public CheckpointClock {
 public:
  Clock::time_point now() override { return now_; }
  void advance(Clock::duration by) { now_ += by; }

 private:
  Clock::time_point now_{};
};

class KeptOutputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    server_->setCheckpointClock(clock_);
    output_ = temp_.file("joined.ppt");
    source_ = writeDeck(temp_.file("source.pptx"), 2);
  }
  // The application quits after every step of the join; the next starts it.
  void nextStep() {
    app_->quit();
    app_ = registry_.createObject(automation::kApplicationClass);
  }
  static std::shared_ptr<PresentationDocument> documentOf(
      const std::shared_ptr<automation::Presentation>& presentation) {
    return std::dynamic_pointer_cast<PresentationObject>(presentation)->document();
  }
  // The first step: the first file saved as the output; the presentation
  // saved, held here so that no other can take its place in memory.
  std::shared_ptr<PresentationDocument> makeOutput(const std::string& first) {
    auto target = open(first);
    target->saveAs(output_, ppSaveAsOpenXMLPresentation);
    auto saved = documentOf(target);
    nextStep();
    return saved;
  }
  // A later step: the source appended to the output, saved; whether that
  // save was held back.
  bool appendStep() {
    auto source = open(source_);
    auto target = open(output_);
    appendWithSourceFormatting(*source, *target);
    target->saveAs(output_, ppSaveAsOpenXMLPresentation);
    const bool heldBack = target->lastSaveHeldBack();
    nextStep();
    return heldBack;
  }

  std::string output_;
  std::string source_;
  std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();
};

TEST_F(KeptOutputTest, OpenedAgainTheOutputIsThePresentationSaved) {
  const auto saved = makeOutput(writeDeck(temp_.file("first.pptx"), 3));
  ASSERT_FALSE(appendStep());  // nothing held back without the promise to complete
  auto reopened = open(output_);
  EXPECT_EQ(documentOf(reopened), saved) << "read from the file again";
  EXPECT_EQ(reopened->slides()->count(), 5);
  EXPECT_EQ(slidesOnDisk(output_), 5u);
}

// Whatever made the file differ from the save kept makes it read afresh.
struct ChangeCase {
  const char* name;
  std::function<void(KeptOutputTest&, const std::string& output, const std::string& folder)> change;
  int slidesAfter;
};

class KeptOutputChanged : public KeptOutputTest, public ::testing::WithParamInterface<ChangeCase> {
 public:
  std::shared_ptr<automation::Presentation> openFile(const std::string& path) { return open(path); }
  void quitStep() { nextStep(); }
};

TEST_P(KeptOutputChanged, IsReadFromTheFile) {
  const auto saved = makeOutput(writeDeck(temp_.file("first.pptx"), 3));
  GetParam().change(*this, output_, temp_.file(""));
  auto reopened = open(output_);
  EXPECT_NE(documentOf(reopened), saved);
  EXPECT_EQ(reopened->slides()->count(), GetParam().slidesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptOutputChanged,
    ::testing::Values(ChangeCase{"ReplacedByAnotherProgram",
                                 [](KeptOutputTest&, const std::string& output, const std::string& folder) {
                                   const std::string other = writeDeck(folder + "other.pptx", 1);
                                   std::filesystem::rename(other, output);
                                 },
                                 1},
                      ChangeCase{"TouchedByAnotherProgram",
                                 [](KeptOutputTest&, const std::string& output, const std::string&) {
                                   const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
                                   ASSERT_EQ(::utimensat(AT_FDCWD, output.c_str(), times, 0), 0);
                                 },
                                 3},
                      ChangeCase{
                          "ClosedWithChangesNotSaved",
                          [](KeptOutputTest& test, const std::string& output, const std::string& folder) {
                            auto& self = static_cast<KeptOutputChanged&>(test);
                            auto source = self.openFile(folder + "source.pptx");
                            auto target = self.openFile(output);
                            appendWithSourceFormatting(*source, *target);
                            self.quitStep();  // quits without saving
                          },
                          3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeptOutputTest, HeldBackSavesLeaveAWholeEarlierOutputAndCompletingWritesTheLast) {
  app_->holdBackSaves(output_);
  makeOutput(writeDeck(temp_.file("first.pptx"), 1));
  std::vector<std::size_t> savedCounts = {1};
  // Saves soon after a write are held back; the disk keeps a whole earlier one.
  for (int step = 0; step < 4; ++step) {
    EXPECT_TRUE(appendStep()) << "step " << step;
    savedCounts.push_back(savedCounts.back() + 2);
    const std::size_t onDisk = slidesOnDisk(output_);
    EXPECT_LT(onDisk, savedCounts.back()) << "step " << step;
    EXPECT_NE(std::find(savedCounts.begin(), savedCounts.end(), onDisk), savedCounts.end())
        << onDisk << " slides are no save's";
  }
  // A save once the checkpoint interval has passed is written.
  for (int step = 0; step < 2; ++step) {
    clock_->advance(2 * KeptPresentations::kMinCheckpointInterval);
    EXPECT_FALSE(appendStep()) << "step " << step;
    savedCounts.push_back(savedCounts.back() + 2);
    EXPECT_EQ(slidesOnDisk(output_), savedCounts.back()) << "step " << step;
  }
  EXPECT_TRUE(appendStep());
  savedCounts.push_back(savedCounts.back() + 2);
  app_->completeSaves(output_);
  EXPECT_EQ(slidesOnDisk(output_), savedCounts.back());
  // Completed, the output is written at once again.
  EXPECT_FALSE(appendStep());
}

std::size_t openDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Every input is closed once it is joined, also while the parts copied from
// it wait for a save held back: the files open do not grow with the inputs.
TEST_F(KeptOutputTest, InputsAreClosedOnceJoinedWhileSavesAreHeldBack) {
  app_->holdBackSaves(output_);
  makeOutput(writeDeck(temp_.file("first.pptx"), 1));
  constexpr int kSteps = 40;
  int heldBack = 0;
  std::size_t fewest = openDescriptors();
  std::size_t most = fewest;
  for (int step = 0; step < kSteps; ++step) {
    if (appendStep()) ++heldBack;
    fewest = std::min(fewest, openDescriptors());
    most = std::max(most, openDescriptors());
  }
  ASSERT_GT(heldBack, 1) << "no two saves were held back in a row: nothing shown";
  EXPECT_LE(most - fewest, 4u) << heldBack << " saves held back";
  app_->completeSaves(output_);
  EXPECT_EQ(slidesOnDisk(output_), 1u + 2u * kSteps);
}

// An input replaced after it was joined, while the save with its slides is
// held back: completing fails naming it, and the file holds the last save
// written, whole.
TEST_F(KeptOutputTest, AnInputReplacedBeforeItsHeldBackSaveMakesCompletingFail) {
  app_->holdBackSaves(output_);
  makeOutput(writeDeck(temp_.file("first.pptx"), 1));
  bool heldBack = false;
  for (int step = 0; step < 20 && !heldBack; ++step) heldBack = appendStep();
  ASSERT_TRUE(heldBack);
  std::filesystem::rename(writeDeck(temp_.file("other.pptx"), 3), source_);
  try {
    app_->completeSaves(output_);
    ADD_FAILURE() << "completed";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.description().find(source_), std::string::npos) << failure.description();
  }
  EXPECT_EQ(slidesOnDisk(output_) % 2, 1u);
}

TEST_F(KeptOutputTest, SavesHeldBackAndLostMakeCompletingFail) {
  app_->holdBackSaves(output_);
  makeOutput(writeDeck(temp_.file("first.pptx"), 1));
  ASSERT_TRUE(appendStep());
  const std::size_t onDisk = slidesOnDisk(output_);
  {
    auto source = open(source_);
    auto target = open(output_);
    appendWithSourceFormatting(*source, *target);
  }
  nextStep();  // quits without saving the output it changed
  try {
    app_->completeSaves(output_);
    ADD_FAILURE() << "completing saves that were lost succeeded";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.description().find("lost"), std::string::npos) << failure.description();
  }
  EXPECT_EQ(slidesOnDisk(output_), onDisk);
}

}  // namespace
}  // namespace deckweld::engine::testing

// The join's work on presentations: CreateTarget makes the output from the
// first file that can make one, AppendTarget appends each further file to it.
// Both run their numbered steps through the error report, never fail to their
// caller, and say what they did to the output.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "join/JoinSteps.h"
#include "join/Ppt97Output.h"
#include "join/SlideSelections.h"

namespace deckweld {

struct Platform;

// selection: the source slides to join, in order (see CopyWithSourceFormating);
// every slide when null. The result then counts the selected slides.
EntryResult CreateTarget(Platform& platform, const std::string& sourcePath, const std::string& targetPath,
                         const std::vector<int>* selection = nullptr);
EntryResult AppendTarget(Platform& platform, const std::string& sourcePath, const std::string& targetPath,
                         const std::vector<int>* selection = nullptr);

// The two procedures as the join driver calls them.
class PowerPointJoinSteps : public JoinSteps {
 public:
  explicit PowerPointJoinSteps(Platform& platform, LegacyOffice office = {})
      : platform_(platform), office_(std::move(office)) {}
  EntryResult CreateTarget(const std::string& source, const std::string& target) override;
  EntryResult AppendTarget(const std::string& source, const std::string& target) override;
  void CompleteTarget(const std::string& target) override;
  void FinishTarget(const std::string& target) override;
  void beginEntry(int position) override { position_ = position; }
  // The entries that join only some of their slides, by list position.
  void selectSlides(SlideSelections selections) { selections_ = std::move(selections); }

 private:
  Platform& platform_;
  LegacyOffice office_;
  SlideSelections selections_;
  int position_ = 0;
  bool joinBegun_ = false;
};

}  // namespace deckweld

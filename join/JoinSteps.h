// The two operations the join driver hands each list entry to: the first entry
// that can make the output makes it, every further entry is appended to it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Automation.h"

namespace deckweld {

// What one entry's operation did to the output, as found, not as hoped: the
// driver counts a file as joined only from these facts.
struct EntryResult {
  // Slides the source had when it was opened, or those a selection chose of
  // them; -1 when it was never read.
  int sourceSlides = -1;
  // Slides the output gained from it (its slide count after the copy less
  // the count before), counted only when the save that holds them succeeded.
  int slidesSaved = 0;
  // The output was saved with this entry's slides in it.
  bool saved = false;
  // The source was not read because the converter had given up earlier in
  // this join; `reason` is then the converter's reason, told once already.
  bool passedOver = false;
  // Why the entry is short when nothing reported says it (a save refused
  // without a report, a source passed over); empty otherwise.
  std::string reason;
  // That save was held back in memory: the entry's slides reach the file
  // with the next save that is written, or with CompleteTarget, and are lost
  // when that fails.
  bool heldBack = false;
  // With a selection: the slides the file itself has (the rest were not
  // chosen, which is no shortfall); -1 without one.
  int fileSlides = -1;

  // What the join report tells of the source beyond its slides, as the
  // presentation server found it: its slide size and the output's before its
  // slides came (the same when it made the output), whether it was read
  // through LibreOffice, and what it holds that the output cannot carry.
  automation::SlideSize sourceSize{};
  automation::SlideSize outputSize{};
  bool converted = false;
  std::vector<std::string> notCarriedOver{};

  // Its slides were fitted to the output's size: scaled by scale() and
  // centred (a factor of 1 when only one side differs, 4:3 into 16:9).
  bool fitted() const { return sourceSize.known() && outputSize.known() && sourceSize != outputSize; }
  // The factor its slides were fitted by (the smaller of the two ratios, as
  // the paste scales): 1 unless fitted.
  double scale() const {
    if (!fitted()) return 1.0;
    return std::min(static_cast<double>(outputSize.width) / static_cast<double>(sourceSize.width),
                    static_cast<double>(outputSize.height) / static_cast<double>(sourceSize.height));
  }

  // Every slide of the source is in the saved output.
  bool whole() const { return saved && sourceSlides >= 0 && slidesSaved == sourceSlides; }
};

class JoinSteps {
 public:
  virtual ~JoinSteps() = default;
  // Called before each entry's operation with the entry's 1-based position in
  // the list, for steps that treat entries by position (a slide selection).
  virtual void beginEntry(int /*position*/) {}
  // Makes the output from the source. The output exists afterwards only when
  // the result says it was saved.
  virtual EntryResult CreateTarget(const std::string& source, const std::string& target) = 0;
  virtual EntryResult AppendTarget(const std::string& source, const std::string& target) = 0;
  // After the last entry: the saves held back are written and the output is
  // flushed to the disk. Fails (to be reported) when that cannot be done; the
  // output then holds the entries up to the last save that was written.
  virtual void CompleteTarget(const std::string& /*target*/) {}
  // Then the output takes its final form. Fails (to be reported) when that
  // cannot be done; the output is then left as it is.
  virtual void FinishTarget(const std::string& /*target*/) {}
};

}  // namespace deckweld

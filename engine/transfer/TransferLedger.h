// What pasting into one presentation remembers from one paste to the next
// until the presentation is saved: the copies made here of the slides of each
// source (so that jumps between them point at the copies), the jumps still
// waiting for their slide, the custom shows of the sources, and the design
// fingerprints worked out for the presentation. One ledger per presentation,
// owned by it; its hook runs before every save.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/model/DocumentLedger.h"
#include "engine/transfer/SlideZooms.h"

namespace deckweld::engine {

class TransferLedger : public DocumentLedger {
 public:
  // The ledger of `document`, made and handed to it on first use.
  static TransferLedger& of(PresentationDocument& document);

  explicit TransferLedger(PresentationDocument& document) : document_(document) {}

  // A jump (hyperlink, action button) of a pasted part to another slide of
  // its source presentation points at that slide's copy; until the copy
  // arrives (slides are pasted one at a time) it waits, and the save removes
  // the jumps still waiting, each with the elements that name it.
  struct PendingJump {
    std::uint64_t source = 0;  // serial() of the source presentation
    std::string wanted;        // partKey of the source slide jumped to
    std::string holder;        // the part here that holds the relationship
    std::string relationshipId;
  };
  // The copy here of a slide of the source presentation `source` (nullptr
  // when none was pasted yet).
  const std::string* pastedCopyOf(std::uint64_t source, const std::string& slideKey) const;
  // Records a pasted slide and points the waiting jumps to it at its copy. A
  // slide pasted again starts a new copy of its presentation: later jumps
  // stay within the new copy. Taken back with the open change.
  void slidePasted(std::uint64_t source, const std::string& slideKey, const std::string& copy);
  void addPendingJump(PendingJump jump);

  // Custom shows of source presentations pasted from: each is written by the
  // save, its slide list pointing at the copies of its slides that came along
  // (a show none of whose slides came is left out, with the links here that
  // play it). Each gets its id here when it is noted, so that the links of
  // pasted slides can be pointed at it at once.
  struct PendingShow {
    std::uint64_t source = 0;
    std::string name;
    std::vector<std::string> slideKeys;  // partKeys of the source slides, in order
    std::uint64_t sourceId = 0;          // its id in the source
    std::uint64_t id = 0;                // its id here (given by noteShows)
  };
  // Whether the custom shows of `source` were noted already.
  bool showsNoted(std::uint64_t source) const { return notedShowSources_.count(source) != 0; }
  void noteShows(std::uint64_t source, std::vector<PendingShow> shows);
  // The id here of the show `sourceId` of `source` (nothing when that source
  // has no such show).
  std::optional<std::uint64_t> showIdOf(std::uint64_t source, std::uint64_t sourceId) const;
  // The part `holder` has links that play the show `showId` here. Taken back
  // with the open change.
  void showLinked(const std::string& holder, std::uint64_t showId);

  // Source slides a paste parsed to copy them, let go when the next paste
  // into this presentation begins: the reads that follow a paste (its
  // background, whether it follows the master) find them parsed, and a deck
  // of many slides is not held parsed whole while it is pasted slide by
  // slide. A slide changed meanwhile, or parsed by someone else before, is
  // left as it is.
  void slidesReadForPaste(std::vector<std::pair<std::weak_ptr<PresentationDocument>, std::string>> slides);
  void letGoOfSlidesReadForPaste();
  // Slide zooms of pasted slides, pointed at their slides' copies by the
  // save (see SlideZooms.h). Taken back with the open change.
  void addPendingZooms(std::vector<PendingZoom> zooms);

  // What pasting from this presentation could not carry over of its
  // embedded fonts (a face left behind, characters its kept subset may
  // lack), each once, for the report of the file it was opened from.
  void noteFontLoss(const std::string& loss);
  const std::vector<std::string>& fontLosses() const { return fontLosses_; }

  // Design fingerprints of this presentation's parts, by part name.
  std::unordered_map<std::string, std::uint64_t>& fingerprints() { return fingerprints_; }

  // Removes the jumps still waiting, writes the custom shows and points the
  // zooms at their slides.
  void beforeSave(PresentationDocument& document) override;
  // Forgets the fingerprints: the names of parts taken back are handed out again.
  void afterRollBack(PresentationDocument& document) override;

 private:
  void removePendingJumps();
  void writePendingShows();

  PresentationDocument& document_;
  std::unordered_map<std::uint64_t, std::unordered_map<std::string, std::string>> pastedSlides_;
  std::vector<PendingJump> pendingJumps_;
  std::vector<PendingShow> pendingShows_;
  std::unordered_set<std::uint64_t> notedShowSources_;
  // Source serial -> (show id there -> show id here).
  std::unordered_map<std::uint64_t, std::unordered_map<std::uint64_t, std::uint64_t>> showIds_;
  std::optional<std::uint64_t> nextShowId_;  // worked out from the presentation's shows on first use
  std::vector<std::pair<std::string, std::uint64_t>> showLinks_;  // holder part, show id here
  std::unordered_map<std::string, std::uint64_t> fingerprints_;
  std::vector<std::string> fontLosses_;
  std::vector<PendingZoom> pendingZooms_;
  std::vector<std::pair<std::weak_ptr<PresentationDocument>, std::string>> slidesReadForPaste_;
};

}  // namespace deckweld::engine

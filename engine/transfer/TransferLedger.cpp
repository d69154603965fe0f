#include "engine/transfer/TransferLedger.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/model/PartContent.h"
#include "engine/model/PresentationDocument.h"
#include "engine/package/Part.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"
#include "engine/transfer/CustomShowLinks.h"

namespace deckweld::engine {

TransferLedger& TransferLedger::of(PresentationDocument& document) {
  if (auto* ledger = dynamic_cast<TransferLedger*>(document.ledger())) return *ledger;
  auto ledger = std::make_unique<TransferLedger>(document);
  TransferLedger& made = *ledger;
  document.setLedger(std::move(ledger));
  return made;
}

void TransferLedger::slidesReadForPaste(
    std::vector<std::pair<std::weak_ptr<PresentationDocument>, std::string>> slides) {
  letGoOfSlidesReadForPaste();
  slidesReadForPaste_ = std::move(slides);
}

void TransferLedger::letGoOfSlidesReadForPaste() {
  for (const auto& [weak, partName] : slidesReadForPaste_) {
    const std::shared_ptr<PresentationDocument> source = weak.lock();
    if (!source) continue;
    // Only a document parsed from the stored part is let go: a changed one
    // would have to be written out as text first, which costs more than it saves.
    Part* slide = source->package().find(partName);
    if (slide && slide->xmlLoaded() && !slide->changed()) slide->releaseXml();
  }
  slidesReadForPaste_.clear();
}

const std::string* TransferLedger::pastedCopyOf(std::uint64_t source, const std::string& slideKey) const {
  auto presentation = pastedSlides_.find(source);
  if (presentation == pastedSlides_.end()) return nullptr;
  auto slide = presentation->second.find(slideKey);
  return slide == presentation->second.end() ? nullptr : &slide->second;
}

void TransferLedger::slidePasted(std::uint64_t source, const std::string& slideKey, const std::string& copy) {
  auto& copies = pastedSlides_[source];
  Package& package = document_.package();
  // The same slide pasted again starts the source's copies afresh (jumps of
  // its slides lead to the copies made with it); only then is the whole
  // record kept for a rollback. Everything else a paste changes is one copy
  // and the jumps it resolved, and only that is recorded: a join pastes
  // thousands of slides from one source.
  std::optional<std::unordered_map<std::string, std::string>> startedAfresh;
  if (copies.count(slideKey) != 0) {
    startedAfresh = std::move(copies);
    copies.clear();
  }
  copies[slideKey] = copy;
  std::vector<std::pair<std::size_t, PendingJump>> resolved;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pendingJumps_.size(); ++i) {
    PendingJump& jump = pendingJumps_[i];
    if (jump.source == source && jump.wanted == slideKey) {
      if (Part* holder = package.find(jump.holder))
        holder->relationships().retarget(jump.relationshipId, copy);
      resolved.emplace_back(i, std::move(jump));
    } else {
      if (kept != i) pendingJumps_[kept] = std::move(jump);
      ++kept;
    }
  }
  pendingJumps_.resize(kept);
  // A paste taken back leaves no copy behind: the jumps it resolved wait
  // again where they were, pointing at their own parts as waiting jumps do.
  document_.onRollBack([this, &package, source, slideKey, startedAfresh = std::move(startedAfresh),
                        resolved = std::move(resolved)] {
    auto& copiesNow = pastedSlides_[source];
    if (startedAfresh) {
      copiesNow = *startedAfresh;
    } else {
      copiesNow.erase(slideKey);
    }
    for (const auto& [position, jump] : resolved) {
      if (Part* holder = package.find(jump.holder))
        holder->relationships().retarget(jump.relationshipId, jump.holder);
      pendingJumps_.insert(pendingJumps_.begin() + static_cast<std::ptrdiff_t>(position), jump);
    }
  });
}

void TransferLedger::addPendingJump(PendingJump jump) {
  document_.onRollBack([this] { pendingJumps_.pop_back(); });
  pendingJumps_.push_back(std::move(jump));
}

void TransferLedger::noteShows(std::uint64_t source, std::vector<PendingShow> shows) {
  notedShowSources_.insert(source);
  if (!nextShowId_) {
    // Above every show the presentation has: ids written by earlier saves
    // stay as the links that play them say.
    std::uint64_t next = 0;
    for (pugi::xml_node show :
         childrenNamed(childInNamespace(document_.presentationElement(), ns::kPresentation, "custShowLst"),
                       "custShow")) {
      next = std::max<std::uint64_t>(next, show.attribute("id").as_ullong() + 1);
    }
    nextShowId_ = next;
  }
  auto& ids = showIds_[source];
  for (PendingShow& show : shows) {
    show.id = (*nextShowId_)++;
    ids.emplace(show.sourceId, show.id);  // a repeated id keeps its first show
    pendingShows_.push_back(std::move(show));
  }
}

std::optional<std::uint64_t> TransferLedger::showIdOf(std::uint64_t source, std::uint64_t sourceId) const {
  auto shows = showIds_.find(source);
  if (shows == showIds_.end()) return std::nullopt;
  auto found = shows->second.find(sourceId);
  return found == shows->second.end() ? std::nullopt : std::optional(found->second);
}

void TransferLedger::showLinked(const std::string& holder, std::uint64_t showId) {
  document_.onRollBack([this] { showLinks_.pop_back(); });
  showLinks_.emplace_back(holder, showId);
}

void TransferLedger::beforeSave(PresentationDocument&) {
  removePendingJumps();
  writePendingShows();
  repointSlideZooms(document_, pendingZooms_, [this](std::uint64_t source, const std::string& slideKey) {
    return pastedCopyOf(source, slideKey);
  });
  pendingZooms_.clear();
}

void TransferLedger::addPendingZooms(std::vector<PendingZoom> zooms) {
  if (zooms.empty()) return;
  const std::size_t before = pendingZooms_.size();
  pendingZooms_.insert(pendingZooms_.end(), zooms.begin(), zooms.end());
  document_.onRollBack([this, before] { pendingZooms_.resize(before); });
}

void TransferLedger::afterRollBack(PresentationDocument&) { fingerprints_.clear(); }

void TransferLedger::removePendingJumps() {
  std::unordered_map<std::string, std::vector<std::string>> byHolder;
  for (const PendingJump& jump : pendingJumps_) byHolder[jump.holder].push_back(jump.relationshipId);
  pendingJumps_.clear();
  for (auto& [name, ids] : byHolder) {
    Part* holder = document_.package().find(name);
    if (!holder) continue;
    for (const std::string& id : ids) holder->relationships().remove(id);
    if (isParsableXml(holder->contentType())) removeRelationshipReferences(*holder, ids);
  }
}

void TransferLedger::writePendingShows() {
  std::vector<PendingShow> shows;
  shows.swap(pendingShows_);
  notedShowSources_.clear();
  showIds_.clear();
  std::unordered_set<std::uint64_t> leftOut;
  for (const PendingShow& show : shows) {
    std::vector<std::string> relIds;
    for (const std::string& key : show.slideKeys) {
      const std::string* copy = pastedCopyOf(show.source, key);
      const int index = copy ? document_.indexOfSlide(*copy) : 0;
      if (index > 0) relIds.push_back(document_.slides()[static_cast<std::size_t>(index) - 1].relationshipId);
    }
    if (relIds.empty()) {
      leftOut.insert(show.id);
      continue;
    }
    document_.addCustomShow(show.name, show.id, relIds);
  }
  // A link to a show that is not written would play nothing, or a show
  // written later under its id: it goes.
  std::unordered_map<std::string, std::unordered_set<std::uint64_t>> byHolder;
  for (const auto& [holder, id] : showLinks_) {
    if (leftOut.count(id) != 0) byHolder[holder].insert(id);
  }
  showLinks_.clear();
  for (const auto& [name, ids] : byHolder) {
    if (Part* holder = document_.package().find(name)) removeShowLinks(*holder, ids);
  }
}

void TransferLedger::noteFontLoss(const std::string& loss) {
  if (std::find(fontLosses_.begin(), fontLosses_.end(), loss) == fontLosses_.end())
    fontLosses_.push_back(loss);
}

}  // namespace deckweld::engine

#include "engine/automation/KeptPresentations.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/model/PresentationDocument.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/SaveFiles.h"

namespace deckweld::engine {

namespace {

// Presentations kept for files nobody completes (a program that saves and
// closes without the join's promise): the oldest are let go.
constexpr std::size_t kMaxKept = 4;

class SteadyCheckpointClock : public CheckpointClock {
 public:
  Clock::time_point now() override { return Clock::now(); }
};

}  // namespace

std::shared_ptr<CheckpointClock> steadyCheckpointClock() { return std::make_shared<SteadyCheckpointClock>(); }

KeptPresentations::KeptPresentations(std::shared_ptr<CheckpointClock> clock)
    : clock_(clock ? std::move(clock) : steadyCheckpointClock()) {}

void KeptPresentations::setClock(std::shared_ptr<CheckpointClock> clock) {
  clock_ = clock ? std::move(clock) : steadyCheckpointClock();
}

std::optional<KeptPresentations::FileIdentity> KeptPresentations::identityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

KeptPresentations::Kept* KeptPresentations::find(const std::string& path) {
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.path == path; });
  return found == kept_.end() ? nullptr : &*found;
}

KeptPresentations::Kept& KeptPresentations::entryFor(const std::string& path) {
  if (Kept* kept = find(path)) return *kept;
  if (kept_.size() >= kMaxKept) {
    // Only an entry nobody promised to complete is let go: it holds nothing
    // that is not in its file.
    const auto idle = std::find_if(kept_.begin(), kept_.end(), [](const Kept& k) { return !k.holdBack; });
    if (idle != kept_.end()) kept_.erase(idle);
  }
  kept_.push_back(Kept{});
  kept_.back().path = path;
  return kept_.back();
}

void KeptPresentations::write(Kept& kept, bool flushToDisk) {
  const auto start = clock_->now();
  kept.document->write(kept.path, flushToDisk);
  kept.heldBack = 0;
  kept.flushed = flushToDisk;
  kept.written = identityOf(kept.path);
  try {
    // The parts are read from the file just written from now on: the inputs
    // they were copied from are closed, and the next write copies them.
    kept.document->package().readFromWritten(kept.path);
  } catch (const std::exception&) {
    // The file is written all the same; the parts go on reading from where
    // they were.
  }
  kept.writeEnded = clock_->now();
  kept.writeTook = kept.writeEnded - start;
}

bool KeptPresentations::saved(const std::string& path,
                              const std::shared_ptr<PresentationDocument>& document) {
  Kept& kept = entryFor(path);
  if (kept.document != document) {
    // Another presentation saved under this name replaces the file whole;
    // what was held back for the one before is lost only if that one is
    // no longer saved anywhere (see closedWithChanges).
    kept.document = document;
    kept.heldBack = 0;
    kept.written.reset();
  }
  const bool mayHoldBack = kept.holdBack && kept.written.has_value();
  if (mayHoldBack && kept.heldBack + 1 < kMaxHeldBack &&
      (!kept.lost.empty() ||
       clock_->now() - kept.writeEnded < std::max<Clock::duration>(kept.writeTook, kMinCheckpointInterval))) {
    ++kept.heldBack;
    return false;
  }
  try {
    write(kept, !kept.holdBack);
  } catch (...) {
    if (!mayHoldBack) {
      kept.document.reset();
      kept.written.reset();
      throw;
    }
    // A checkpoint that cannot be written now is tried again at the next
    // one and at the end; the file keeps the last save written.
    ++kept.heldBack;
    return false;
  }
  return true;
}

std::shared_ptr<PresentationDocument> KeptPresentations::reopen(const std::string& path) {
  Kept* kept = find(path);
  if (!kept || !kept->document) return nullptr;
  if (!kept->written || identityOf(path) != kept->written) {
    // The file is not the one written last: another program wrote it, or
    // nothing was ever written. It is read as it is.
    if (kept->heldBack > 0) kept->lost = path + " was replaced by another program while saves were held back";
    kept->document.reset();
    kept->heldBack = 0;
    return nullptr;
  }
  kept->document->reopen();
  return kept->document;
}

void KeptPresentations::closedWithChanges(const std::string& path, const PresentationDocument& document) {
  Kept* kept = find(path);
  if (!kept || kept->document.get() != &document) return;
  if (kept->heldBack > 0) {
    kept->lost = path + " was closed with changes after saves of it were held back; those saves are lost";
  }
  kept->document.reset();
  kept->heldBack = 0;
}

void KeptPresentations::holdBackSaves(const std::string& path) { entryFor(path).holdBack = true; }

void KeptPresentations::completeSaves(const std::string& path) {
  Kept* found = find(path);
  if (!found) {
    // Nothing kept: every save was written, and is flushed now.
    if (const int err = flushFileAndFolderOf(path); err != 0 && err != ENOENT) {
      failAutomation(path + " cannot be flushed to the disk: " + std::strerror(err));
    }
    return;
  }
  Kept kept = std::move(*found);
  kept_.erase(kept_.begin() + (found - kept_.data()));
  if (kept.document && kept.heldBack > 0) {
    write(kept, true);
  } else if (kept.written && !kept.flushed && identityOf(path) == kept.written) {
    if (const int err = flushFileAndFolderOf(path); err != 0) {
      failAutomation(path + " cannot be flushed to the disk: " + std::strerror(err));
    }
  }
  if (!kept.lost.empty()) failAutomation(kept.lost);
}

}  // namespace deckweld::engine

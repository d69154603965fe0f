// The presentations this process saved, kept in memory after they were closed.
// The join closes its output after every file and opens it again for the
// next: it gets back the presentation it saved, not a new reading of the
// file, as long as the file is still the one written last (same file, size
// and time). Saves of a file whose writer promised to complete them may be
// held back to checkpoints, so that the writes of a join cost no more than
// the rest of its work: the file is always a whole presentation, as of some
// earlier save, until completeSaves() writes the last one and flushes it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/automation/CheckpointClock.h"

namespace deckweld::engine {

class PresentationDocument;

class KeptPresentations {
 public:
  explicit KeptPresentations(std::shared_ptr<CheckpointClock> clock = nullptr);
  // The clock the checkpoint rule reads (the steady clock when null).
  void setClock(std::shared_ptr<CheckpointClock> clock);

  // Saves of one file held back in a row at most: each holds the files its
  // presentation copied from open until the next write lets them go.
  static constexpr int kMaxHeldBack = 200;
  // The shortest time between two checkpoints: a join of a few seconds
  // writes its output about once a second rather than after every file, and
  // a join ended at once loses at most about that much work.
  static constexpr std::chrono::milliseconds kMinCheckpointInterval{1000};

  // `document` was saved under `path` (its save prepared): writes the file,
  // unless saves of it are held back and the work since the last write is
  // shorter than that write took, or than kMinCheckpointInterval. Returns
  // whether the file was written.
  // Fails with an automation error when a write that may not be held back
  // fails; a checkpoint that fails is held back and tried again later.
  bool saved(const std::string& path, const std::shared_ptr<PresentationDocument>& document);

  // The presentation last saved under `path`, reopened, when the file there
  // is still the one written last; null when it must be read from the file.
  std::shared_ptr<PresentationDocument> reopen(const std::string& path);

  // A presentation saved under `path` was closed with changes it was not
  // saved with: it is not handed out again, and saves of it held back are
  // lost (completeSaves says so).
  void closedWithChanges(const std::string& path, const PresentationDocument& document);

  // Saves of `path` may be held back from now on, until completeSaves(path).
  void holdBackSaves(const std::string& path);
  // Writes the save of `path` held back, if any, and flushes the file to the
  // disk with its folder; the presentation is let go. Fails with an
  // automation error when that cannot be done or saves held back were lost;
  // the file then holds the last save that was written.
  void completeSaves(const std::string& path);

 private:
  using Clock = CheckpointClock::Clock;
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  struct Kept {
    std::string path;
    std::shared_ptr<PresentationDocument> document;
    bool holdBack = false;
    int heldBack = 0;  // saves since the file was last written
    std::optional<FileIdentity> written;
    bool flushed = false;
    Clock::duration writeTook{};
    Clock::time_point writeEnded{};
    std::string lost;  // why saves held back will never reach the file
  };

  static std::optional<FileIdentity> identityOf(const std::string& path);
  Kept* find(const std::string& path);
  Kept& entryFor(const std::string& path);
  void write(Kept& kept, bool flushToDisk);

  std::vector<Kept> kept_;
  std::shared_ptr<CheckpointClock> clock_;
};

}  // namespace deckweld::engine

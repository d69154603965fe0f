#include "join/OutputSetAside.h"

#include <random>
#include <utility>

#include "join/OutputFolderLock.h"
#include "platform/EndAtOnce.h"

namespace deckweld {

namespace {

// The folder part (without its last separator) and the name of a path.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// Cut, as the lock's name is, so that a copy's name (ten letters follow) fits
// in 255 bytes whatever the output's name.
std::string setAsidePrefixOf(const std::string& outputName) {
  return "." + outputName.substr(0, 234) + ".previous-";
}

bool OutputSetAside::isCopyName(const std::string& name) const {
  const std::string prefix = setAsidePrefixOf(outputName_);
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.find('/') == std::string::npos;
}

OutputSetAside::OutputSetAside(FileSystem& files, std::string outputPath, OutputFolderLock* lock)
    : files_(files), lock_(lock), outputPath_(std::move(outputPath)) {
  const auto slash = outputPath_.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : outputPath_.substr(0, slash + 1);
  const auto [folder, name] = splitPath(outputPath_);
  outputName_ = name;
  canonicalFolder_ = files_.canonicalPath(folder);
  if (canonicalFolder_.empty() || canonicalFolder_.back() != '/') canonicalFolder_ += '/';
}

OutputSetAside::~OutputSetAside() {
  if (endUndo_ != 0) EndAtOnce::remove(endUndo_);
}

void OutputSetAside::endAtOnce() noexcept {
  try {
    if (outputWritten()) {
      discard();
    } else {
      putBack();
    }
  } catch (...) {
    // What stays is recorded, and found by the next join.
  }
}

// The folder resolved (links, "..", "."), the name kept: the file itself may
// be gone or replaced, its place is what counts.
std::string OutputSetAside::canonicalFile(const std::string& path) const {
  const auto [folder, name] = splitPath(path);
  std::string resolved = files_.canonicalPath(folder);
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  return resolved + name;
}

std::string OutputSetAside::freshName() const {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = setAsidePrefixOf(outputName_);
  for (int i = 0; i < 10; ++i) name += kLetters[pick(random)];
  return name;
}

void OutputSetAside::setAside(const std::vector<std::string>& entries) {
  // The move and its undo at a sudden end are one step.
  const auto whole = EndAtOnce::hold();
  if (endUndo_ == 0) endUndo_ = EndAtOnce::add([this] { endAtOnce(); });
  original_ = files_.identityBehind(outputPath_);
  takeOverLeftCopies();
  // Each entry is read as the file it names now, whatever moves next.
  for (const auto& entry : entries) resolved_.emplace(entry, namesOutput(entry));

  const auto present = files_.identityOf(outputPath_);
  if (present && !present->directory) {
    moveAside(*present);
  } else if (!holding_) {
    // A name nothing has: an entry naming an output that was not there reads
    // nothing, as it would have before this join.
    setAsidePath_ = inFolder(freshName());
  }
  try {
    recordCopies();
  } catch (...) {
  }
  leftInPlace_ = files_.identityOf(outputPath_);
}

// The copies a gone join recorded that are still there, as the files it
// moved (a name now held by another file is the user's, never touched): with
// no output in place, the last one is the old output, taken over as this
// join's copy; the others (and all of them when an output is in place, which
// that join wrote) are removed at the end.
void OutputSetAside::takeOverLeftCopies() {
  if (!lock_) return;
  for (const auto& copy : lock_->leftByEarlierJoin()) {
    if (!isCopyName(copy.name)) continue;
    const auto file = files_.identityOf(inFolder(copy.name));
    if (file && file->regularFile && copy.is(*file)) staleCopies_.push_back(copy);
  }
  if (staleCopies_.empty() || files_.identityOf(outputPath_)) return;
  held_ = staleCopies_.back();
  setAsidePath_ = inFolder(held_.name);
  staleCopies_.pop_back();
  holding_ = true;
  original_ = files_.identityBehind(setAsidePath_);
}

void OutputSetAside::moveAside(const FileIdentity& present) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    setAsidePath_ = inFolder(freshName());
    held_ = {setAsidePath_.substr(folder_.size()), present.device, present.inode};
    // Recorded before the move: a join killed right after it leaves a copy
    // the next join knows as this program's.
    holding_ = true;
    try {
      recordCopies();
    } catch (...) {
      // Without a record the copy is still set aside; it is only not
      // recovered should this join be interrupted.
    }
    holding_ = false;
    try {
      if (files_.moveToFreeName(outputPath_, setAsidePath_)) {
        holding_ = true;
        return;
      }
    } catch (...) {
      return;
    }
  }
}

void OutputSetAside::recordCopies() {
  if (!lock_) return;
  std::vector<RecordedCopy> copies = staleCopies_;
  if (holding_) copies.push_back(held_);
  lock_->record(copies);
}

// Removes the copy in the folder, but only while its name still leads to
// the file that was moved there.
bool OutputSetAside::removeCopy(const RecordedCopy& copy) {
  const auto file = files_.identityOf(inFolder(copy.name));
  if (!file) return true;
  if (!copy.is(*file))
    return true;  // the name is another file's now: not ours to remove, nor to keep recorded
  try {
    files_.forceDeleteFile(inFolder(copy.name));
    return true;
  } catch (...) {
    return !files_.identityOf(inFolder(copy.name));
  }
}

void OutputSetAside::removeStaleCopies() {
  std::vector<RecordedCopy> kept;
  for (const auto& copy : staleCopies_) {
    if (!removeCopy(copy)) kept.push_back(copy);
  }
  staleCopies_ = std::move(kept);
}

std::string OutputSetAside::sourceFor(const std::string& source) const {
  const auto found = resolved_.find(source);
  const bool named = found != resolved_.end() ? found->second : namesOutput(source);
  return named ? setAsidePath_ : source;
}

bool OutputSetAside::belongsToOutput(const std::string& path) const {
  if (path.empty()) return false;
  // By place only: when joined.ppt is a link, the file it leads to is a deck
  // of its own, and a second name of the output still joins as the old one.
  const std::string place = canonicalFile(path);
  if (place.compare(0, canonicalFolder_.size(), canonicalFolder_) != 0) return false;
  const std::string name = place.substr(canonicalFolder_.size());
  return name == outputName_ || name == outputLockName(outputName_) || isCopyName(name);
}

bool OutputSetAside::namesOutput(const std::string& source, int linksLeft) const {
  if (source.empty()) return false;
  if (canonicalFile(source) == canonicalFolder_ + outputName_) return true;
  // Through a link or a second name, the old output is the same file; the
  // output being made is, once it exists, whatever is at the output path.
  if (const auto behind = files_.identityBehind(source)) {
    if (original_ && behind->sameFileAs(*original_)) return true;
    const auto current = files_.identityBehind(outputPath_);
    if (current && behind->sameFileAs(*current)) return true;
    return false;
  }
  // A link that leads nowhere now may have led to the old output before it
  // was set aside.
  const std::string target = files_.linkTarget(source);
  if (target.empty() || linksLeft == 0) return false;
  if (target.front() == '/') return namesOutput(target, linksLeft - 1);
  return namesOutput(splitPath(source).first + "/" + target, linksLeft - 1);
}

bool OutputSetAside::outputWritten() const {
  const auto now = files_.identityOf(outputPath_);
  if (!now || !now->regularFile) return false;
  return !leftInPlace_ || !(*now == *leftInPlace_);
}

void OutputSetAside::discard() {
  const auto whole = EndAtOnce::hold();
  if (holding_ && removeCopy(held_)) holding_ = false;
  removeStaleCopies();
  if (holding_) {
    staleCopies_.push_back(held_);
    holding_ = false;
  }
  recordCopies();
}

void OutputSetAside::putBack() {
  const auto whole = EndAtOnce::hold();
  // Never over a file that has taken the output's name meanwhile: the copy
  // then stays recorded, and goes once a later join has written an output.
  if (holding_ && files_.moveToFreeName(setAsidePath_, outputPath_)) holding_ = false;
  removeStaleCopies();
  if (holding_) {
    staleCopies_.push_back(held_);
    holding_ = false;
  }
  recordCopies();
}

}  // namespace deckweld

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

std::string setAsidePrefixOf(const std::string& outputName) { return "." + outputName + ".previous-"; }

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
    moveAside();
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

// The copies a gone join recorded that are still there: with no output in
// place, the last one is the old output, taken over as this join's copy;
// the others (and all of them when an output is in place, which that join
// wrote) are removed at the end.
void OutputSetAside::takeOverLeftCopies() {
  if (!lock_) return;
  for (const auto& name : lock_->leftByEarlierJoin()) {
    if (!isCopyName(name)) continue;
    const auto copy = files_.identityOf(inFolder(name));
    if (copy && copy->regularFile) staleCopies_.push_back(name);
  }
  if (staleCopies_.empty() || files_.identityOf(outputPath_)) return;
  setAsidePath_ = inFolder(staleCopies_.back());
  staleCopies_.pop_back();
  holding_ = true;
  original_ = files_.identityBehind(setAsidePath_);
}

void OutputSetAside::moveAside() {
  for (int attempt = 0; attempt < 16; ++attempt) {
    setAsidePath_ = inFolder(freshName());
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
  std::vector<std::string> names = staleCopies_;
  if (holding_) names.push_back(setAsidePath_.substr(folder_.size()));
  lock_->record(names);
}

void OutputSetAside::removeStaleCopies() {
  std::vector<std::string> kept;
  for (const auto& name : staleCopies_) {
    try {
      files_.forceDeleteFile(inFolder(name));
    } catch (...) {
      if (files_.identityOf(inFolder(name))) kept.push_back(name);
    }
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
  if (holding_) {
    files_.forceDeleteFile(setAsidePath_);
    holding_ = false;
  }
  removeStaleCopies();
  recordCopies();
}

void OutputSetAside::putBack() {
  const auto whole = EndAtOnce::hold();
  // Never over a file that has taken the output's name meanwhile: the copy
  // then stays recorded, and goes once a later join has written an output.
  if (holding_ && files_.moveToFreeName(setAsidePath_, outputPath_)) holding_ = false;
  removeStaleCopies();
  if (holding_) {
    staleCopies_.push_back(setAsidePath_.substr(folder_.size()));
    holding_ = false;
  }
  recordCopies();
}

}  // namespace deckweld

#include "join/OutputSetAside.h"

#include <utility>

namespace deckweld {

namespace {

// The folder part (without its last separator) and the name of a path.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

OutputSetAside::OutputSetAside(FileSystem& files, std::string outputPath)
    : files_(files), outputPath_(std::move(outputPath)) {
  const std::string folder = splitPath(outputPath_).first;
  setAsidePath_ = (folder == "/" ? folder : folder + "/") + kSetAsideFileName;
  canonicalOutput_ = canonicalFile(outputPath_);
  canonicalSetAside_ = canonicalFile(setAsidePath_);
}

// The folder resolved (links, "..", "."), the name kept: the file itself may
// be gone or replaced, its place is what counts.
std::string OutputSetAside::canonicalFile(const std::string& path) const {
  const auto [folder, name] = splitPath(path);
  std::string resolved = files_.canonicalPath(folder);
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  return resolved + name;
}

void OutputSetAside::setAside() {
  original_ = files_.identityBehind(outputPath_);
  const auto present = files_.identityOf(outputPath_);
  if (present && !present->directory) {
    try {
      files_.renameFile(outputPath_, setAsidePath_);
      holding_ = true;
    } catch (...) {
    }
  } else if (!present) {
    const auto left = files_.identityOf(setAsidePath_);
    if (left && !left->directory) {
      holding_ = true;
      original_ = files_.identityBehind(setAsidePath_);
    }
  }
  leftInPlace_ = files_.identityOf(outputPath_);
}

std::string OutputSetAside::sourceFor(const std::string& source) const {
  return namesOutput(source) ? setAsidePath_ : source;
}

bool OutputSetAside::belongsToOutput(const std::string& path) const {
  if (path.empty()) return false;
  // By place only: when joined.ppt is a link, the file it leads to is a deck
  // of its own, and a second name of the output still joins as the old one.
  const std::string place = canonicalFile(path);
  return place == canonicalOutput_ || place == canonicalSetAside_;
}

bool OutputSetAside::namesOutput(const std::string& source, int linksLeft) const {
  if (source.empty()) return false;
  if (canonicalFile(source) == canonicalOutput_) return true;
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
  if (!holding_) return;
  holding_ = false;
  files_.forceDeleteFile(setAsidePath_);
}

void OutputSetAside::putBack() {
  if (!holding_) return;
  holding_ = false;
  if (files_.identityOf(outputPath_)) return;
  files_.renameFile(setAsidePath_, outputPath_);
}

}  // namespace deckweld

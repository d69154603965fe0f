/*
 * Claims one output at construction and lets it go once. Writes go through a path inside the held
 * folder, under that folder's lock, with the old output handed to an OutputSetAside. shown() maps
 * the held folder's path back to the folder as the user named it. Each ending step does nothing
 * after release().
 */
#include "join/OutputClaim.h"

#include <utility>

namespace deckweld {

OutputClaim::OutputClaim(FileSystem& files, std::string output) : files_(files), output_(std::move(output)) {
  const auto slash = output_.rfind('/');
  // For example, "a/b/x.ppt" gives "a/b", "/x.ppt" gives "/", and "x.ppt" gives ".".
  folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : output_.substr(0, slash);
  const std::string name = slash == std::string::npos ? output_ : output_.substr(slash + 1);
  held_ = files_.holdFolder(folder_);
  // With no held folder, writes go to the output path as named.
  writePath_ = held_ ? held_->path() + "/" + name : output_;
  lock_.emplace(files_, writePath_);
  // The set-aside gets the lock only when this join holds it, so its record never goes into
  // another join's lock.
  previous_.emplace(files_, writePath_, lock_->held() ? &*lock_ : nullptr);
}

OutputClaim::~OutputClaim() { release(); }

std::string OutputClaim::shown(std::string text) const {
  if (!held_) return text;
  const std::string through = held_->path() + "/";
  const std::string named = folder_ == "/" ? folder_ : folder_ + "/";
  // Each search resumes after the replaced text, so an inserted folder name is never matched
  // again.
  for (auto at = text.find(through); at != std::string::npos; at = text.find(through, at + named.size()))
    text.replace(at, through.size(), named);
  return text;
}

bool OutputClaim::folderMoved() {
  if (!moved_ && held_ && !held_->isAt(folder_)) moved_ = true;
  return moved_;
}

std::string OutputClaim::folderMovedDescription() const {
  const auto slash = output_.rfind('/');
  const std::string name = slash == std::string::npos ? output_ : output_.substr(slash + 1);
  return "The output folder " + folder_ +
         " was moved, removed or replaced while joining. The join stopped: " + name +
         " was not written, and an old " + name + " is back in the folder where it now is.";
}

void OutputClaim::keepNewOutput() {
  if (released_) return;
  previous_->discard();
}

void OutputClaim::restoreOldOutput() {
  if (released_) return;
  if (previous_->outputWritten()) {
    try {
      files_.forceDeleteFile(writePath_);
    } catch (...) {
      // What cannot be removed stays; the old output then keeps its copy's
      // name, recorded for the next join.
    }
  }
  previous_->putBack();
}

void OutputClaim::release() {
  if (released_) return;
  released_ = true;
  // The set-aside keeps a pointer to the lock, so it is destroyed first.
  previous_.reset();
  lock_.reset();
  held_.reset();
}

}  // namespace deckweld

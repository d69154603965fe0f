#include "join/OutputFolderLock.h"

#include <sstream>
#include <utility>

#include "platform/EndAtOnce.h"

namespace deckweld {

std::string outputLockPath(const std::string& outputPath) {
  const auto slash = outputPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : outputPath.substr(0, slash + 1);
  return folder + outputLockName(outputPath.substr(folder.size()));
}

std::string outputLockName(const std::string& outputName) { return "." + outputName + ".lock"; }

OutputFolderLock::OutputFolderLock(FileSystem& files, const std::string& outputPath) {
  LockAttempt attempt = files.lockFile(outputLockPath(outputPath));
  heldElsewhere_ = attempt.heldElsewhere;
  lock_ = std::move(attempt.lock);
  if (!lock_) return;
  try {
    std::istringstream lines(lock_->contents());
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) left_.push_back(line);
    }
  } catch (...) {
    // An unreadable record is no record: nothing is taken over.
  }
  recordEmpty_ = left_.empty();
  // A program ending at once leaves the folder as the end of a join does.
  endUndo_ = EndAtOnce::add([this] {
    if (recordEmpty_) lock_->removeFile();
  });
}

OutputFolderLock::~OutputFolderLock() {
  if (endUndo_ != 0) EndAtOnce::remove(endUndo_);
  if (lock_ && recordEmpty_) lock_->removeFile();
}

void OutputFolderLock::record(const std::vector<std::string>& names) {
  if (!lock_) return;
  std::string text;
  for (const auto& name : names) text += name + "\n";
  lock_->replaceContents(text);
  recordEmpty_ = names.empty();
}

}  // namespace deckweld

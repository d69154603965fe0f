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

// A name of up to 255 bytes is legal, and the lock's must fit beside it: a
// long name is cut (outputs whose names agree that far share a lock, which
// only means they wait for each other).
std::string outputLockName(const std::string& outputName) {
  return "." + outputName.substr(0, 249) + ".lock";
}

OutputFolderLock::OutputFolderLock(FileSystem& files, const std::string& outputPath) {
  LockAttempt attempt = files.lockFile(outputLockPath(outputPath));
  heldElsewhere_ = attempt.heldElsewhere;
  refused_ = std::move(attempt.refused);
  lock_ = std::move(attempt.lock);
  if (!lock_) return;
  try {
    std::istringstream lines(lock_->contents());
    for (std::string line; std::getline(lines, line);) {
      // name TAB device TAB inode; a line without the file's identity (or
      // of another form) names nothing this join may touch.
      RecordedCopy copy;
      const auto first = line.find('\t');
      const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
      if (second == std::string::npos || first == 0) continue;
      copy.name = line.substr(0, first);
      try {
        std::size_t used = 0;
        const std::string device = line.substr(first + 1, second - first - 1);
        const std::string inode = line.substr(second + 1);
        copy.device = std::stoull(device, &used);
        if (used != device.size() || device.empty()) continue;
        copy.inode = std::stoull(inode, &used);
        if (used != inode.size() || inode.empty()) continue;
      } catch (...) {
        continue;
      }
      left_.push_back(std::move(copy));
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

void OutputFolderLock::record(const std::vector<RecordedCopy>& copies) {
  if (!lock_) return;
  std::string text;
  for (const auto& copy : copies)
    text += copy.name + "\t" + std::to_string(copy.device) + "\t" + std::to_string(copy.inode) + "\n";
  lock_->replaceContents(text);
  recordEmpty_ = copies.empty();
}

}  // namespace deckweld

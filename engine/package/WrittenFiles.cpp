/*
 * Keeps a process-wide, mutex-guarded list of the last 64 file identities recorded at save time
 * and answers whether a file just stat'ed matches one. An identity is device, inode, size and
 * modification time to the nanosecond, so a file rewritten in place or replaced under the same
 * name no longer matches.
 */
#include "engine/package/WrittenFiles.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>

namespace deckweld::engine {

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, static_cast<std::int64_t>(info.st_mtim.tv_sec),
          static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

struct WrittenFiles {
  static constexpr std::size_t kRemembered = 64;
  std::mutex mutex;
  std::deque<FileIdentity> files;

  void add(const FileIdentity& file) {
    const std::lock_guard lock(mutex);
    files.push_back(file);
    // Past 64 the oldest identity is dropped, so the 65th remembered save forgets the first.
    if (files.size() > kRemembered) files.pop_front();
  }
  bool holds(const FileIdentity& file) {
    const std::lock_guard lock(mutex);
    return std::find(files.begin(), files.end(), file) != files.end();
  }
};

WrittenFiles& writtenFiles() {
  static WrittenFiles instance;
  return instance;
}

}  // namespace

void rememberWrittenFile(const struct stat& info) { writtenFiles().add(identityOf(info)); }

bool writtenByThisProcess(const struct stat& info) { return writtenFiles().holds(identityOf(info)); }

}  // namespace deckweld::engine

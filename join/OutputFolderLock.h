// One join per output folder. A join holds the lock of a hidden file beside
// joined.ppt (kLockFileName) from the folder test to its end, whichever
// window or deckweld-join runs it; a second join into the folder finds it
// held and is refused before it touches anything. The system drops the lock
// however the holder ends, so a join that was killed never blocks the next.
//
// The lock file also keeps a record for the join after: the names of the
// set-aside copies the holding join made (OutputSetAside), each with the
// device and inode of the file it moved there. A record found on taking the
// lock was left by a join that is gone, so a copy it names is no one's but
// this program's to take over or remove, as long as the file under that name
// is still the one recorded. Anything under the lock's name that is not a
// small regular file of this user's with no other name is not a lock file of
// this program: the join is refused rather than writing through it.
//
// The file is removed at the end of a join that leaves no record, so that a
// folder keeps nothing but joined.ppt between joins. Its name is removed while
// the lock is still held, and a join that locks a file no longer named so
// tries again with the file now under the name: at no time do two joins hold
// locks on the file the name leads to. A record left in it keeps the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace deckweld {

// Beside joined.ppt. Apart from the temporary names of saves
// (".joined.ppt.saving-...") and of conversions (".joined.ppt.deckweld-...").
// An output of another name has its lock under that name (".NAME.lock"), so
// that joins writing different outputs into one folder never wait on each
// other, while two joins writing one output still exclude each other.
inline constexpr const char* kLockFileName = ".joined.ppt.lock";

// A set-aside copy as the record keeps it.
struct RecordedCopy {
  std::string name;  // in the output's folder
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool is(const FileIdentity& file) const { return file.device == device && file.inode == inode; }
  bool operator==(const RecordedCopy&) const = default;
};

class OutputFolderLock {
 public:
  // Tries to take the lock of the folder of outputPath, without waiting.
  OutputFolderLock(FileSystem& files, const std::string& outputPath);
  // Removes the lock file when its record is empty, then drops the lock.
  ~OutputFolderLock();
  OutputFolderLock(const OutputFolderLock&) = delete;
  OutputFolderLock& operator=(const OutputFolderLock&) = delete;

  // Another join holds the folder: this one must not go on.
  bool heldElsewhere() const { return heldElsewhere_; }
  // This join holds the folder. Neither this nor heldElsewhere when no lock
  // file can be made there (a folder this join cannot write either).
  bool held() const { return lock_ != nullptr; }
  // What has the lock file's name is not a lock file of this program: why,
  // naming it (the join must not go on). Empty otherwise.
  const std::string& refused() const { return refused_; }

  // The copies recorded by an earlier join that ended without clearing
  // them, as found when the lock was taken.
  const std::vector<RecordedCopy>& leftByEarlierJoin() const { return left_; }
  // Replaces the record with copies (empty clears it). Fails when the lock
  // file cannot be written; without the lock, nothing is recorded.
  void record(const std::vector<RecordedCopy>& copies);

 private:
  std::unique_ptr<FileLock> lock_;
  unsigned long endUndo_ = 0;  // the lock file's removal should the program end at once
  bool heldElsewhere_ = false;
  std::string refused_;
  std::vector<RecordedCopy> left_;
  bool recordEmpty_ = true;
};

// The path of the lock file of outputPath, in its folder.
std::string outputLockPath(const std::string& outputPath);
// The lock file's name for an output of that name (kLockFileName for joined.ppt).
std::string outputLockName(const std::string& outputName);

}  // namespace deckweld

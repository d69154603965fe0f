// The one way this program writes a file: a new file is made beside the
// target, written, flushed when asked, and renamed over the target, so the
// target is at every moment the old file or the whole new one. Saves of the
// output, LibreOffice's output, the join report and the lock record all go
// through it.
//
// Every name in a folder may be the user's. The new file's name is short
// enough for any legal target name (".<name>.saving-<pid>-XXXXXX", the name
// cut to fit) and made only when nothing has it; the process holds a lock on
// it while it lives, so that the next write of the same target can tell a
// file left by an interrupted write from one being written. What is at the
// target is replaced only when it is nothing or a regular file with no other
// name: never a folder, a device, a FIFO or a symbolic link (which a rename
// would put out of place), nor a file that is also reached by another name
// (whose other name would keep the old content and look current).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace deckweld {

class ReplacementFile {
 public:
  // Makes the new file beside target, after removing the files that
  // interrupted writes of target left. Fails (a Failure with the system's
  // error number) when the folder cannot be written or target is something
  // this program must not replace; nothing is made then.
  explicit ReplacementFile(const std::string& target);
  // A file that was not committed is removed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Open for reading and writing, locked; owned by this object.
  int descriptor() const { return fd_; }
  const std::string& target() const { return target_; }
  // Where the new file is while it is written, for messages.
  std::string temporaryPath() const;

  // Writes all of bytes at the end of what was written.
  void write(std::string_view bytes);

  // Flushes the file to disk when asked, then renames it over the target
  // (and flushes the folder when asked). Fails, removing the new file and
  // leaving the target as it was, when the target has meanwhile become
  // something not to replace or the rename fails. The descriptor is closed.
  void commit(bool flushToDisk);
  // As commit, but the descriptor (and its lock) stays open and passes to
  // the caller, who closes it.
  int commitKeepingOpen(bool flushToDisk);

 private:
  void finish(bool flushToDisk, bool keepOpen);
  void discard() noexcept;

  std::string target_;
  std::string folder_;  // as given, "." when none
  std::string name_;    // the target's name in its folder
  std::string temporaryName_;
  int folderFd_ = -1;
  int fd_ = -1;
  unsigned long endUndo_ = 0;
  bool committed_ = false;
};

// Writes contents to target through a ReplacementFile.
void replaceFile(const std::string& target, std::string_view contents, bool flushToDisk);

// Why what is at path must not be replaced (it is not a regular file, or not
// one of its own); nothing when path holds nothing or a file that may be.
std::optional<std::string> whyNotReplaceable(const std::string& path);

// The process a new file of a write of the target named targetName belongs
// to, when fileName is one (by name alone).
std::optional<pid_t> replacementOwner(const std::string& fileName, const std::string& targetName);

// Removes the files that interrupted writes of target left beside it: never
// a file of a live process, nor anything that is not such a file (a folder,
// a link, another user's file, another name). Returns how many it removed.
int removeStaleReplacements(const std::string& target);

}  // namespace deckweld

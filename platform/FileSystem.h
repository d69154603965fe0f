// File-system queries and deletes as the logic needs them. Paths use "/" as the
// separator. Failures are deckweld::Failure with the platform's error numbers
// (70 permission denied, 76 path not found, 53 file not found, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Failure.h"

namespace deckweld {

// What tells one file from another, and one version of it from the next: a
// file saved by replacing it has a new inode, and a rename changes its ctime.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changedNanoseconds = 0;
  bool regularFile = false;
  bool directory = false;
  bool sameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileIdentity&) const = default;
};

// Attribute bits of a path.
namespace Attribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int Alias = 1024;
}  // namespace Attribute

// An exclusive lock on a file, held while the object lives. The system drops
// it however the process ends, a kill included, so a lock never outlives the
// process that took it.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // What the locked file holds.
  virtual std::string contents() = 0;
  // Replaces what the locked file holds; fails when it cannot be written.
  virtual void replaceContents(const std::string& text) = 0;
  // Removes the file's name while the lock is still held (the lock itself
  // ends with the object).
  virtual void removeFile() = 0;
};

// A folder held open for as long as the object lives. Whatever is done
// through path() happens in that folder, wherever it has been moved, and
// never in another folder that has taken its name meanwhile.
class HeldFolder {
 public:
  virtual ~HeldFolder() = default;
  // A path that leads to the held folder itself (no trailing "/").
  virtual std::string path() const = 0;
  // Whether folderPath still leads to the held folder.
  virtual bool isAt(const std::string& folderPath) const = 0;
};

// The answer to a request for a lock: the lock, or who stands in its way.
struct LockAttempt {
  std::unique_ptr<FileLock> lock;  // set when the lock was taken
  bool heldElsewhere = false;      // another holder has it now
  // Set when what has the lock file's name is not one this program may use
  // (a link, a folder, a device, a file with other names or of another user,
  // one too large to be a record): why, naming it.
  std::string refused{};
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Last-modified time of a file or folder; fails when nothing is there.
  virtual std::int64_t modifiedTime(const std::string& path) = 0;
  // The attribute word of a file or folder; fails when nothing is there.
  virtual int attributes(const std::string& path) = 0;
  virtual bool isRootFolder(const std::string& path) = 0;
  // Names of the sub-folders of a folder in listing order; fails with 70 or 76
  // when the folder cannot be read.
  virtual std::vector<std::string> subFolderNames(const std::string& folder) = 0;
  // Names of the files (no folders) in folder matching pattern, in listing
  // order; empty when the folder is missing.
  virtual std::vector<std::string> listFiles(const std::string& folder, const std::string& pattern) = 0;
  // True when the path can be opened as an existing file (not a folder).
  virtual bool canOpenFile(const std::string& path) = 0;
  // The two questions the scan rule asks of every file it finds, in one: the
  // attribute word when canOpenFile holds for path, nothing otherwise.
  // Implementations may answer both from one look at the file.
  virtual std::optional<int> existingFileAttributes(const std::string& path) {
    bool exists = false;
    try {
      exists = canOpenFile(path);
    } catch (...) {
    }
    if (!exists) return std::nullopt;
    return attributes(path);
  }
  // The path with every symbolic link resolved; the path itself when it
  // cannot be resolved. The folder walk uses it to tell a link that leads back
  // into its own ancestors.
  virtual std::string canonicalPath(const std::string& path) { return path; }
  // The ordinary delete: fails for a read-only file, a missing file, ...
  virtual void deleteFile(const std::string& path) = 0;
  // The forced delete: also removes a read-only file.
  virtual void forceDeleteFile(const std::string& path) = 0;
  // Moves a file (or link) to a new name in the same folder, replacing a file
  // of that name; fails when the folder cannot be written.
  // A file system that cannot rename refuses with 75.
  virtual void renameFile(const std::string& /*from*/, const std::string& /*to*/) {
    throw Failure(ErrorNumber::PathFileAccessError);
  }
  // Moves a file (or link) to a new name in the same folder, but only when
  // nothing has that name: false, with nothing moved, when the name is taken;
  // a failure for anything else. Never replaces a file, however two callers
  // meet. A file system that cannot rename refuses with 75.
  virtual bool moveToFreeName(const std::string& /*from*/, const std::string& /*to*/) {
    throw Failure(ErrorNumber::PathFileAccessError);
  }
  // Takes the exclusive lock of the file at path, making the file when there
  // is none, without waiting: heldElsewhere when another holder (another
  // process, or another opening in this one) has it; refused when what has
  // the name is not such a file. None of these when the file cannot be made
  // or opened here.
  virtual LockAttempt lockFile(const std::string& /*path*/) { return {}; }
  // Holds the folder at path open; nothing when it cannot be held (then the
  // caller works with the path itself).
  virtual std::unique_ptr<HeldFolder> holdFolder(const std::string& /*path*/) { return nullptr; }
  // What is at path itself (a link is not followed), when anything is.
  virtual std::optional<FileIdentity> identityOf(const std::string&) { return std::nullopt; }
  // The file path leads to (links followed), when there is one.
  virtual std::optional<FileIdentity> identityBehind(const std::string&) { return std::nullopt; }
  // What a symbolic link holds (as written in it); empty for anything else.
  virtual std::string linkTarget(const std::string&) { return {}; }
  // The user's desktop folder (the home folder when there is none), no trailing "/".
  virtual std::string desktopFolder() = 0;
  // The folder of the executable, no trailing "/".
  virtual std::string programFolder() = 0;
};

}  // namespace deckweld

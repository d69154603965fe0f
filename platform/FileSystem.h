// File-system queries and deletes as the logic needs them. Paths use "/" as the
// separator. Failures are deckweld::Failure with the platform's error numbers
// (70 permission denied, 76 path not found, 53 file not found, ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace deckweld {

// Attribute bits of a path.
namespace Attribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int Alias = 1024;
}  // namespace Attribute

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
  // The user's desktop folder (the home folder when there is none), no trailing "/".
  virtual std::string desktopFolder() = 0;
  // The folder of the executable, no trailing "/".
  virtual std::string programFolder() = 0;
};

}  // namespace deckweld

// The file system as the logic sees it, over POSIX calls. The attribute word is
// read the way the rules expect it: Directory for a folder, ReadOnly when the
// owner may not write, Hidden for a name beginning with ".", Archive for every
// file, Alias for a symbolic link; System is never set. Listings come in name
// order (NameOrder.h), whatever order the folder keeps its entries in. Locks
// are flock() locks: one per open file, dropped by the kernel when the last
// descriptor closes, and kept from programs the process starts.
#pragma once

#include "platform/FileSystem.h"

namespace deckweld {

class PosixFileSystem : public FileSystem {
 public:
  std::int64_t modifiedTime(const std::string& path) override;
  int attributes(const std::string& path) override;
  bool isRootFolder(const std::string& path) override;
  std::vector<std::string> subFolderNames(const std::string& folder) override;
  std::vector<std::string> listFiles(const std::string& folder, const std::string& pattern) override;
  bool canOpenFile(const std::string& path) override;
  std::optional<int> existingFileAttributes(const std::string& path) override;
  std::string canonicalPath(const std::string& path) override;
  void deleteFile(const std::string& path) override;
  void forceDeleteFile(const std::string& path) override;
  void renameFile(const std::string& from, const std::string& to) override;
  bool moveToFreeName(const std::string& from, const std::string& to) override;
  LockAttempt lockFile(const std::string& path) override;
  std::unique_ptr<HeldFolder> holdFolder(const std::string& path) override;
  std::optional<FileIdentity> identityOf(const std::string& path) override;
  std::optional<FileIdentity> identityBehind(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  std::string desktopFolder() override;
  std::string programFolder() override;
};

}  // namespace deckweld

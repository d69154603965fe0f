// A file system held in memory for the walk's tests: folders and files with
// chosen attribute words, listing orders as added, and scripted failures for
// folders that cannot be read. Counts how often each path's attributes are read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace deckweld::test {

class ScriptedFileSystem : public FileSystem {
 public:
  ScriptedFileSystem();

  // Paths are absolute; parents must exist. Runs of "/" count as one.
  void addFolder(const std::string& path, int attributes = Attribute::Directory);
  void addFile(const std::string& path, int attributes = Attribute::Archive);
  void setAttributes(const std::string& path, int attributes);
  // Reading the sub-folders of path fails with this error number.
  void failSubFolders(const std::string& path, long number);

  std::int64_t modifiedTime(const std::string& path) override;
  int attributes(const std::string& path) override;
  bool isRootFolder(const std::string& path) override;
  std::vector<std::string> subFolderNames(const std::string& folder) override;
  std::vector<std::string> listFiles(const std::string& folder, const std::string& pattern) override;
  bool canOpenFile(const std::string& path) override;
  void deleteFile(const std::string& path) override;
  void forceDeleteFile(const std::string& path) override;
  std::string desktopFolder() override { return "/home/user/Desktop"; }
  std::string programFolder() override { return "/opt/deckweld"; }

  int attributeReads = 0;

 private:
  struct Node {
    bool folder = false;
    int attributes = 0;
    std::vector<std::string> children;  // names, in listing order
    std::optional<long> subFolderFailure;
  };
  static std::string normal(const std::string& path);
  Node* find(const std::string& path);
  Node& add(const std::string& path, bool folder, int attributes);

  std::map<std::string, Node> nodes_;
};

}  // namespace deckweld::test

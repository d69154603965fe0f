#include "filelist/DropHandler.h"

#include "core/FileList.h"
#include "core/PathHelpers.h"
#include "platform/Platform.h"
#include "scan/FileEnumeration.h"

namespace deckweld {

namespace {

void addFolderTree(Platform& platform, const std::string& folder) {
  std::vector<std::string> folders{folder + kSeparator};
  GetSubDirectories2016(platform, folders, true);
  for (const auto& entry : folders) {
    const std::string bare = entry.substr(0, entry.size() - 1);
    for (const auto& name : GetFileList(platform.files, bare, "*.*")) {
      try {
        AddScannedFile(platform.files, platform.list, bare, name);
      } catch (...) {
        // A file that went away while the tree was read is left out.
      }
    }
  }
}

}  // namespace

bool canDrop(const DropData& data) { return data.hasFileList; }

void addDroppedFiles(Platform& platform, const DropData& data) {
  if (!data.hasFileList) return;
  for (const auto& path : data.files) {
    // A folder is a path the file system reports with the directory bit.
    if (IsDirectory(platform.files, path)) {
      addFolderTree(platform, path);
    } else {
      AddFileToList(platform.list, path);
    }
  }
}

}  // namespace deckweld

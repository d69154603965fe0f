#include "filelist/DropHandler.h"

#include <QMimeData>
#include <QUrl>

#include "app/PathHelpers.h"
#include "filelist/FileList.h"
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

DropData dropDataFromMime(const QMimeData& mime) {
  DropData data;
  if (!mime.hasUrls()) return data;
  const QList<QUrl> urls = mime.urls();
  if (urls.isEmpty()) return data;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty()) return {};
    data.files.push_back(path.toStdString());
  }
  data.hasFileList = true;
  return data;
}

bool ListView1_OLEDragOver(const DropData& data) { return data.hasFileList; }

void ListView1_OLEDragDrop(Platform& platform, const DropData& data) {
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

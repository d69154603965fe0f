#include "core/FileList.h"

#include <optional>

#include "core/PathHelpers.h"
#include "platform/FileSystem.h"
#include "platform/ListControl.h"

namespace deckweld {

namespace {
constexpr int kHiddenArchiveFile = Attribute::Hidden | Attribute::Archive;  // 34
}

void AddFileToList(ListControl& list, const std::string& path) { list.addItem(path); }

void AddScannedFile(FileSystem& files, ListControl& list, const std::string& folder,
                    const std::string& name) {
  if (!name.empty() && name.front() == '~') return;  // lock files of an open document
  const std::string path = folder + kSeparator + name;
  // Whether it is an existing file, and its attributes, asked in one go.
  const std::optional<int> attributes = files.existingFileAttributes(path);
  if (!attributes) return;
  if (*attributes == kHiddenArchiveFile) return;
  AddFileToList(list, CollapseBackslashes(path));
}

bool IsFileInList(const ListControl& list, const std::string& path) {
  const int count = list.count();
  for (int i = 1; i <= count; ++i) {
    if (list.text(i) == path) return true;
  }
  return false;
}

}  // namespace deckweld

#include "filelist/NamedFiles.h"

#include <algorithm>

#include "core/ApplicationTitle.h"
#include "core/FileList.h"
#include "core/PathHelpers.h"
#include "filelist/AddFiles.h"
#include "filelist/DropHandler.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/ListControl.h"
#include "platform/Platform.h"

namespace deckweld {

namespace {

// The pattern of the dialog's first (default) filter choice: "*.p*".
std::string presentationPattern() {
  const std::string filter = kAddFilesFilter;
  const auto first = filter.find('|');
  const auto second = filter.find('|', first + 1);
  return filter.substr(first + 1, second - first - 1);
}

// OpenDocument presentations: the dialog's filter leaves them out, but the
// desktop entry offers Deckweld for them, and LibreOffice reads them.
constexpr const char* kOpenDocumentPattern = "*.odp";

}  // namespace

std::string refusalFor(Platform& platform, const std::string& path) {
  bool exists = false;
  try {
    exists = platform.files.canOpenFile(path);
  } catch (...) {
  }
  if (!exists) return kNoSuchFile;
  // The folder listing's pattern rule decides, as it decides what the
  // dialog's filter shows.
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const std::string& pattern : {presentationPattern(), std::string(kOpenDocumentPattern)}) {
    const auto shown = platform.files.listFiles(folder, pattern);
    if (std::find(shown.begin(), shown.end(), name) != shown.end()) return {};
  }
  return kNotAPresentation;
}

void addNamedFiles(Platform& platform, const std::vector<std::string>& paths) {
  std::string refused;
  for (const auto& path : paths) {
    if (IsDirectory(platform.files, path)) {
      addDroppedFiles(platform, DropData{true, {path}});
      continue;
    }
    const std::string reason = refusalFor(platform, path);
    if (reason.empty()) {
      AddFileToList(platform.list, path);
    } else {
      refused += "\r" + path + " (" + reason + ")";
    }
  }
  if (refused.empty()) return;
  platform.dialogs.messageBox(std::string(kNamedFilesRefused) + "\r" + refused, MessageButtons::Ok,
                              MessageIcon::Warning, kApplicationTitle);
}

}  // namespace deckweld

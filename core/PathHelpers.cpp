/*
 * Text functions here collapse separators, split off file names and compose the join's output
 * path, while the file-system probes turn every failure into false or into silence.
 * CollapseBackslashes and joinOutputPath both go through collapseSeparators with the POSIX style,
 * so output paths and scanned paths are cleaned the same way.
 */
#include "core/PathHelpers.h"

#include "platform/FileSystem.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

// Copies each character and, after a separator that is followed by another, skips the second one.
// For example, "a//b" gives "a/b", and "a///b" gives "a//b" because the third slash is checked
// only against the following "b".
std::string collapsePairs(const std::string& text, char separator) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator) ++i;
  }
  return result;
}

}  // namespace

std::string collapseSeparators(const std::string& path, PathStyle style) {
  // A path that does not start with a separator has no leading run to normalize. With the POSIX
  // style, "///x//y" stops k at 3 and gives "/" + "x/y".
  if (path.empty() || path.front() != style.separator) return collapsePairs(path, style.separator);
  std::size_t k = 1;
  while (k < path.size() && path[k] == style.separator) ++k;
  return std::string(static_cast<std::size_t>(style.leadingRun), style.separator) +
         collapsePairs(path.substr(k), style.separator);
}

std::string CollapseBackslashes(const std::string& path) {
  return collapseSeparators(path, PathStyle::posix());
}

std::string outputFileIn(const std::string& folder) { return outputFileIn(folder, kOutputFileName); }

std::string joinOutputPath(const std::string& folder, const std::string& name) {
  return CollapseBackslashes(outputFileIn(folder, name));
}

std::string outputFileIn(const std::string& folder, const std::string& name) {
  return folder + kSeparator + name;
}

std::string fileNamePart(const std::string& path, char separator) {
  const auto last = path.rfind(separator);
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string GetFileName(const std::string& path) { return fileNamePart(path, kSeparator); }

// Probes by asking for the modification time, which any existing file or folder has; any throw,
// including the one for a missing path, reads as false.
bool FileExists(FileSystem& files, const std::string& path) {
  try {
    files.modifiedTime(path);
    return true;
  } catch (...) {
    return false;
  }
}

bool IsDirectory(FileSystem& files, const std::string& path) {
  try {
    return (files.attributes(path) & Attribute::Directory) != 0;
  } catch (...) {
    return false;
  }
}

// Events are pumped before the delete. The forced delete is tried only when the plain delete
// throws, and its own failure is swallowed.
void RemoveFile(FileSystem& files, EventPump& events, const std::string& path) {
  events.pumpEvents();
  try {
    files.deleteFile(path);
  } catch (...) {
    try {
      files.forceDeleteFile(path);
    } catch (...) {
    }
  }
}

// Trailing separators are trimmed down to, but not past, the root. "/home/u//" gives "/home/u/",
// and "/" or "///" gives "/" with no second separator added.
std::string GetDesktopFolder(FileSystem& files) {
  std::string folder = files.desktopFolder();
  while (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  if (folder == "/") return folder;
  return folder + kSeparator;
}

}  // namespace deckweld

#include "scan/FileEnumeration.h"

#include <algorithm>
#include <optional>

#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

// Hidden + System + Directory, with and without Alias: folders the walk
// neither lists nor enters unless they are the root.
constexpr int kHiddenSystemFolder = 22;
constexpr int kHiddenSystemAlias = 1046;

// Decodes one UTF-8 sequence at text[i]; nullopt for a broken or overlong
// sequence, a surrogate or a value beyond the Unicode range.
std::optional<char32_t> decodeAt(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  i += length;
  return value;
}

enum class Reading { Done, Unreadable };

// One call of the walk: the file system, the pump and the error trap.
class Walk {
 public:
  Walk(FileSystem& files, EventPump& events, Dialogs& dialogs)
      : files_(files), events_(events), trap_(dialogs, location::SubDirectoryWalk) {}

  // The attribute word, or nullopt when the path is no folder (IsDirectory).
  std::optional<int> folderAttributes(const std::string& folder) {
    try {
      const int word = files_.attributes(folder);
      if ((word & Attribute::Directory) != 0) return word;
    } catch (...) {
    }
    return std::nullopt;
  }

  // Whether a folder may be listed and entered: the root always, any other
  // folder unless its attributes are exactly hidden + system (+ alias). A
  // failing test counts as holding.
  bool usable(int step, const std::string& folder, int word) {
    return trap_.test(step, [&] {
      return (word != kHiddenSystemFolder && word != kHiddenSystemAlias) || files_.isRootFolder(folder);
    });
  }

  // A linked folder whose target is the folder that holds it, or one of that
  // folder's ancestors: entering it would walk the same folders again, and two
  // such links in one folder multiply the paths at every level. It adds no
  // folder that the walk does not reach anyway.
  bool leadsBackIntoItself(const std::string& folder, int word) {
    if ((word & Attribute::Alias) == 0) return false;
    std::string parent = folder;
    if (!parent.empty() && parent.back() == '/') parent.pop_back();
    const auto slash = parent.rfind('/');
    if (slash == std::string::npos) return false;
    parent.resize(slash + 1);
    const std::string target = files_.canonicalPath(folder);
    const std::string holder = files_.canonicalPath(parent);
    return holder == target || holder.rfind(target == "/" ? target : target + "/", 0) == 0;
  }

  void pump(int step) {
    trap_.step(step, [&] { events_.pumpEvents(); });
  }

  // Appends folder + name + "/" for every usable sub-folder name of folder.
  Reading readSubFolders(const std::string& folder, std::vector<std::string>& found) {
    std::vector<std::string> names;
    try {
      names = files_.subFolderNames(folder);
    } catch (const Failure& failure) {
      if (failure.number() == ErrorNumber::PermissionDenied ||
          failure.number() == ErrorNumber::PathNotFound) {
        return Reading::Unreadable;
      }
      trap_.report(118);
      return Reading::Done;
    } catch (...) {
      trap_.report(118);
      return Reading::Done;
    }
    for (auto& name : names) {
      pump(120);
      if (characterCount(name) >= kMaxPathLength || HasUnsafeChars(name) ||
          name.find('?') != std::string::npos || name == "." || name == "..") {
        continue;
      }
      std::string path;
      path.reserve(folder.size() + name.size() + 1);
      path.append(folder).append(name).push_back('/');
      found.push_back(std::move(path));
    }
    return Reading::Done;
  }

 private:
  FileSystem& files_;
  EventPump& events_;
  Trap trap_;
};

}  // namespace

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!decodeAt(text, i)) ++i;
    ++count;
  }
  return count;
}

bool HasUnsafeChars(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const auto code = decodeAt(name, i);
    if (!code) return true;
    if (*code < 32 || (*code >= 127 && *code <= 159) || *code == U'?') return true;
  }
  return false;
}

void GetSubDirectories2016(FileSystem& files, EventPump& events, Dialogs& dialogs,
                           std::vector<std::string>& folders, bool recurse) {
  Walk walk(files, events, dialogs);

  // The caller's entries: each readable folder gives the first level.
  std::vector<std::string> level;
  for (std::size_t k = 0; k < folders.size();) {
    const std::string folder = folders[k];
    const auto word = walk.folderAttributes(folder);
    if (!word || characterCount(folder) >= kMaxPathLength) {
      ++k;
      continue;
    }
    walk.pump(114);
    if (!walk.usable(116, folder, *word)) {
      ++k;
      continue;
    }
    if (walk.readSubFolders(folder, level) == Reading::Unreadable) {
      // The first entry equal to the folder goes; the walk goes on with the
      // entry that followed it, which now stands at k.
      folders.erase(std::find(folders.begin(), folders.end(), folder));
      continue;
    }
    ++k;
  }

  // Deeper levels. Each collected folder is examined once: whether it is
  // listed and whether it is entered follow from the same attribute word.
  std::vector<std::string> collected;
  while (!level.empty()) {
    std::vector<std::string> next;
    for (auto& folder : level) {
      const auto word = walk.folderAttributes(folder);  // a path that is no folder is passed over
      if (!word) continue;
      walk.pump(154);
      if (!walk.usable(156, folder, *word)) continue;
      if (walk.leadsBackIntoItself(folder, *word)) continue;
      if (recurse && characterCount(folder) < kMaxPathLength &&
          walk.readSubFolders(folder, next) == Reading::Unreadable) {
        continue;  // dropped with whatever lies below it
      }
      collected.push_back(std::move(folder));
    }
    if (!recurse) break;
    level = std::move(next);
  }
  folders.insert(folders.end(), std::make_move_iterator(collected.begin()),
                 std::make_move_iterator(collected.end()));
}

void GetSubDirectories2016(Platform& platform, std::vector<std::string>& folders, bool recurse) {
  GetSubDirectories2016(platform.files, platform.events, platform.dialogs, folders, recurse);
}

std::vector<std::string> GetFileList(FileSystem& files, const std::string& folder,
                                     const std::string& pattern) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base.push_back('/');
  std::vector<std::string> names;
  try {
    names = files.listFiles(base, pattern);
  } catch (...) {
    return {};
  }
  std::vector<std::string> result;
  result.reserve(names.size());
  std::string path;
  for (auto& name : names) {
    path.assign(base).append(name);
    if (IsExistingFile(files, path)) result.push_back(std::move(name));
  }
  return result;
}

bool IsExistingFile(FileSystem& files, const std::string& path) {
  try {
    return files.canOpenFile(path);
  } catch (...) {
    return false;
  }
}

}  // namespace deckweld

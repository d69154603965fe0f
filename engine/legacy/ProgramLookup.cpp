/*
 * Finds an executable by trying each PATH folder from left to right; a name containing a slash is
 * checked as given, without a search.
 */
#include "engine/legacy/ProgramLookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace deckweld::engine {

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to an executable regular file counts; a folder with execute
  // permission does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findProgramOnPath(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    return isExecutableFile(path) ? path : std::string();
  }
  const char* variable = std::getenv("PATH");
  // An unset PATH acts as one empty entry, so only "." is searched.
  std::string_view folders = variable ? variable : "";
  while (true) {
    // With PATH "/usr/bin::/bin" the candidates are /usr/bin, then ".", then /bin; a trailing
    // colon also ends with ".".
    const std::size_t end = std::min(folders.find(':'), folders.size());
    // An empty entry of the PATH stands for the current folder.
    const std::string_view folder = end == 0 ? std::string_view(".") : folders.substr(0, end);
    std::string candidate(folder);
    candidate += '/';
    candidate += name;
    if (isExecutableFile(candidate)) return candidate;
    if (end == folders.size()) return {};
    folders.remove_prefix(end + 1);
  }
}

bool libreOfficeOnPath() { return !findProgramOnPath(kLibreOfficeProgram).empty(); }

}  // namespace deckweld::engine

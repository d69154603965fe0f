/*
 * Builds entries under a TempFolder's root by turning each relative name into a full path with
 * folder_.file. Folders and links are then created with std::filesystem, files with an ofstream,
 * and modes changed with chmod. listingOrder reads a folder back and sorts it with the same
 * sortForListing the POSIX listing uses, so tests can derive their expected order from the disk
 * itself.
 */
#include "TempTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/posix/NameOrder.h"

namespace deckweld::test {

namespace fs = std::filesystem;

std::string TempTree::path(const std::string& relative) const { return folder_.file(relative); }

// create_directories also creates missing parents and does nothing when the folder already exists.
void TempTree::folder(const std::string& relative) const { fs::create_directories(path(relative)); }

// Opens in binary mode, so the content is written byte for byte. An existing file is truncated.
void TempTree::file(const std::string& relative, const std::string& content) const {
  std::ofstream out(path(relative), std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path(relative));
  out << content;
}

void TempTree::link(const std::string& relative, const std::string& target) const {
  // The target is stored as given, relative to the link's folder, and need not exist; this is how
  // dangling links are made.
  fs::create_symlink(target, path(relative));
}

void TempTree::readOnly(const std::string& relative) const {
  const std::string full = path(relative);
  // Folders keep their execute bits (0555) so they can still be entered. The result of chmod is
  // not checked.
  chmod(full.c_str(), fs::is_directory(full) ? 0555 : 0444);
}

std::vector<std::string> TempTree::listingOrder(const std::string& relative) const {
  std::vector<std::string> names;
  // An empty relative name reads the root itself.
  for (const auto& entry : fs::directory_iterator(relative.empty() ? root() : path(relative))) {
    names.push_back(entry.path().filename().string());
  }
  sortForListing(names);
  return names;
}

}  // namespace deckweld::test

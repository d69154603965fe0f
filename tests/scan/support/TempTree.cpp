#include "TempTree.h"
#include "platform/posix/NameOrder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace deckweld::test {

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "deckweld-tree-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  root_ = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Give every folder its permissions back so that everything can go.
  for (auto it =
           fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink(ignored)) {
      it.disable_recursion_pending();
      continue;
    }
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::string TempTree::path(const std::string& relative) const { return root_ + "/" + relative; }

void TempTree::folder(const std::string& relative) const { fs::create_directories(path(relative)); }

void TempTree::file(const std::string& relative, const std::string& content) const {
  std::ofstream out(path(relative), std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path(relative));
  out << content;
}

void TempTree::link(const std::string& relative, const std::string& target) const {
  fs::create_symlink(target, path(relative));
}

void TempTree::readOnly(const std::string& relative) const {
  const std::string full = path(relative);
  chmod(full.c_str(), fs::is_directory(full) ? 0555 : 0444);
}

std::vector<std::string> TempTree::listingOrder(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(relative.empty() ? root_ : path(relative))) {
    names.push_back(entry.path().filename().string());
  }
  sortForListing(names);
  return names;
}

}  // namespace deckweld::test

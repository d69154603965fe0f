// A real folder tree in a fresh temporary folder, removed again (read-only and
// unreadable parts included) when the test ends.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace deckweld::test {

class TempTree {
 public:
  TempTree() = default;
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's folder, without a trailing "/".
  const std::string& root() const { return folder_.root(); }
  // root() + "/" + relative
  std::string path(const std::string& relative) const;

  void folder(const std::string& relative) const;
  void file(const std::string& relative, const std::string& content = "x") const;
  void link(const std::string& relative, const std::string& target) const;
  // Takes the owner's write permission away (mode 0444 / 0555 for folders).
  void readOnly(const std::string& relative) const;

  // The entries of a folder in the order listings give them: name order,
  // whatever order the directory keeps them in.
  std::vector<std::string> listingOrder(const std::string& relative) const;

 private:
  testsupport::TempFolder folder_{"deckweld-tree"};
};

}  // namespace deckweld::test

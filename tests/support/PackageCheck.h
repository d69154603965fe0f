// Structural checks of a presentation package, written apart from the engine so
// that they catch the engine's faults: content types, relationships and the
// references to them, slide, master and layout ids, the design chain, the
// notes master. Used by every engine and join test.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace deckweld::testsupport {

// The structural problems of the package at `path`, one sentence each.
std::vector<std::string> checkPackage(const std::string& path);

// The problems of `output` that none of the inputs has already (real decks
// carry faults of their own that a join faithfully keeps). Problems are
// compared with part numbers left out, since copied parts are renumbered.
std::vector<std::string> newProblems(const std::vector<std::string>& output,
                                     const std::vector<std::vector<std::string>>& inputs);

// The package's parts: name (no leading "/") and inflated content, read
// independently of the engine.
struct PackageEntry {
  std::string name;
  std::string content;
};
std::vector<PackageEntry> readPackage(const std::string& path);

// Writes a zip file with the given entries in order (deflated), for fixtures.
void writeZip(const std::string& path, const std::vector<PackageEntry>& entries);

// Whether two XML texts hold the same elements, attributes and text
// (attribute order, the declaration and namespace prefixes' whitespace aside).
bool sameXml(const std::string& first, const std::string& second, std::string* difference = nullptr);

// A read-only view of a package for tests: parts by name (no leading "/") and
// their relationships with targets resolved.
class PackageView {
 public:
  explicit PackageView(const std::string& path);

  struct Rel {
    std::string id;
    std::string type;    // full URI
    std::string target;  // as written
    std::string part;    // resolved part name (internal relationships)
    bool external = false;
  };

  bool has(const std::string& part) const { return parts_.count(part) != 0; }
  const std::string& content(const std::string& part) const;
  std::vector<std::string> partNames() const;
  std::vector<Rel> rels(const std::string& part) const;
  // The target part of the first relationship whose type ends in "/<kind>";
  // "" when there is none.
  std::string related(const std::string& part, const std::string& kind) const;
  std::string presentation() const { return related("", "officeDocument"); }
  // The slide parts in show order.
  std::vector<std::string> slides() const;

 private:
  std::map<std::string, std::string> parts_;
};

}  // namespace deckweld::testsupport

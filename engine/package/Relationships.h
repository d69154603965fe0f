// The relationships of one part (or of the package itself): read from and
// written to its ".rels" part. Ids are kept as they were read; targets of
// internal relationships are held as resolved part names and written back
// relative to the part that holds them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/package/RelationshipTypes.h"

namespace deckweld::engine {

struct Relationship {
  std::string id;
  std::string type;  // URI
  RelType kind = RelType::Other;
  std::string target;  // as written
  bool external = false;
  std::string targetPart;  // resolved part name of an internal target ("" when it cannot be resolved)
};

class Relationships {
 public:
  // Reads a ".rels" document of the part `sourcePart`; throws
  // std::runtime_error when it is not a valid relationships document.
  void load(const std::string& sourcePart, std::string_view bytes);
  std::string serialize(const std::string& sourcePart) const;

  const std::vector<Relationship>& all() const { return list_; }
  const Relationship* find(std::string_view id) const;
  const Relationship* firstOf(RelType kind) const;
  std::vector<const Relationship*> allOf(RelType kind) const;

  // Adds an internal relationship under a new id ("rIdN"); returns the id.
  std::string add(RelType kind, const std::string& targetPart);
  // Adds a relationship as given (its id must be free).
  void addAsIs(Relationship relationship);
  void retarget(std::string_view id, const std::string& targetPart);
  void remove(std::string_view id);

  bool changed() const { return changed_; }
  void markChanged() { changed_ = true; }
  // The relationships as they are were written to the package's file.
  void markWritten() { changed_ = false; }

 private:
  void index();
  // The number after the highest "rIdN" id, for ids handed out by add().
  void numberNewIds();

  std::vector<Relationship> list_;
  std::unordered_map<std::string, std::size_t> byId_;
  bool changed_ = false;
  int nextId_ = 1;
};

}  // namespace deckweld::engine

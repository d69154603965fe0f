/*
 * An in-memory FileSystem built on one map from normalized path to Node. Each folder Node keeps
 * its children's names in the order they were added. Every query normalizes its path first and
 * then looks it up, and the root "/" exists from construction. Listings walk a folder's child
 * names and find each child again by joining it to the folder path, so add and forceDeleteFile
 * update the child list and the map together. Errors are thrown as Failure with an error number,
 * and every attributes call is counted in attributeReads.
 */
#include "ScriptedFileSystem.h"

#include <algorithm>

#include "platform/Failure.h"
#include "platform/posix/WildcardMatch.h"

namespace deckweld::test {

// The root has to exist before any add, because add requires an existing parent folder.
ScriptedFileSystem::ScriptedFileSystem() { nodes_["/"] = Node{true, Attribute::Directory, {}, std::nullopt}; }

// Collapses each run of "/" into one and drops trailing "/", keeping a lone "/". For example,
// "//a//b/" becomes "/a/b", "//" becomes "/", and "" stays "".
std::string ScriptedFileSystem::normal(const std::string& path) {
  std::string result;
  for (const char c : path) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result += c;
  }
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

ScriptedFileSystem::Node* ScriptedFileSystem::find(const std::string& path) {
  const auto found = nodes_.find(normal(path));
  return found == nodes_.end() ? nullptr : &found->second;
}

// The parent is the key up to its last "/". For "/a" the slash is at 0, so the parent is "/". The
// parent must exist and be a folder, otherwise PathNotFound is thrown. The child name is appended,
// so listing order is the order of the add calls.
ScriptedFileSystem::Node& ScriptedFileSystem::add(const std::string& path, bool folder, int attributes) {
  const std::string key = normal(path);
  const auto slash = key.rfind('/');
  Node* parent = find(slash == 0 ? "/" : key.substr(0, slash));
  if (!parent || !parent->folder) throw Failure(ErrorNumber::PathNotFound, "no parent folder for " + path);
  parent->children.push_back(key.substr(slash + 1));
  Node& node = nodes_[key];
  node.folder = folder;
  node.attributes = attributes;
  return node;
}

void ScriptedFileSystem::addFolder(const std::string& path, int attributes) { add(path, true, attributes); }

void ScriptedFileSystem::addFile(const std::string& path, int attributes) { add(path, false, attributes); }

// Paths that do not exist are ignored without a failure.
void ScriptedFileSystem::setAttributes(const std::string& path, int attributes) {
  if (Node* node = find(path)) node->attributes = attributes;
}

// Unknown paths are ignored. The stored number is thrown only by subFolderNames.
void ScriptedFileSystem::failSubFolders(const std::string& path, long number) {
  Node* node = find(path);
  if (node) node->subFolderFailure = number;
}

// Only existence is checked: every existing path reports time 0.
std::int64_t ScriptedFileSystem::modifiedTime(const std::string& path) {
  if (!find(path)) throw Failure(ErrorNumber::PathNotFound);
  return 0;
}

int ScriptedFileSystem::attributes(const std::string& path) {
  // The count grows on every call, including calls that then throw.
  ++attributeReads;
  const Node* node = find(path);
  if (!node) throw Failure(ErrorNumber::PathNotFound);
  // A path written with a trailing separator names a folder only.
  if (!node->folder && !path.empty() && path.back() == '/') throw Failure(ErrorNumber::PathNotFound);
  return node->attributes;
}

// A missing path throws before the question is answered, so "//" counts as the root only because
// "/" exists.
bool ScriptedFileSystem::isRootFolder(const std::string& path) {
  if (!find(path)) throw Failure(ErrorNumber::PathNotFound);
  return normal(path) == "/";
}

// The existence and folder checks run before the scripted failure, so a missing path still gives
// PathNotFound. Names come out in the order they were added.
std::vector<std::string> ScriptedFileSystem::subFolderNames(const std::string& folder) {
  const Node* node = find(folder);
  if (!node || !node->folder) throw Failure(ErrorNumber::PathNotFound);
  if (node->subFolderFailure) throw Failure(*node->subFolderFailure);
  std::vector<std::string> names;
  // The root already ends in "/", so the separator is added only for other folders. This keeps
  // lookups from producing "//name".
  const std::string base = normal(folder) == "/" ? "/" : normal(folder) + "/";
  for (const auto& name : node->children) {
    if (find(base + name)->folder) names.push_back(name);
  }
  return names;
}

// Unlike subFolderNames, a missing or non-folder path gives an empty list instead of throwing.
std::vector<std::string> ScriptedFileSystem::listFiles(const std::string& folder,
                                                       const std::string& pattern) {
  const Node* node = find(folder);
  if (!node || !node->folder) return {};
  const WildcardPattern wildcard(pattern);
  std::vector<std::string> names;
  const std::string base = normal(folder) == "/" ? "/" : normal(folder) + "/";
  for (const auto& name : node->children) {
    if (!find(base + name)->folder && wildcard.matches(name)) names.push_back(name);
  }
  return names;
}

bool ScriptedFileSystem::canOpenFile(const std::string& path) {
  const Node* node = find(path);
  // find("") always fails because "" is never a key, so path.back() is reached only for a
  // non-empty path. A trailing "/" means the path cannot name a file.
  return node && !node->folder && path.back() != '/';
}

// A missing path or a folder gives FileNotFound. A file whose word has the ReadOnly bit is
// refused. Otherwise removal goes through forceDeleteFile.
void ScriptedFileSystem::deleteFile(const std::string& path) {
  const Node* node = find(path);
  if (!node || node->folder) throw Failure(ErrorNumber::FileNotFound);
  if (node->attributes & Attribute::ReadOnly) throw Failure(ErrorNumber::PermissionDenied);
  forceDeleteFile(path);
}

// Removes the name from the parent's child list and then the map entry, keeping the two in step.
// The parent is known to exist because add required one.
void ScriptedFileSystem::forceDeleteFile(const std::string& path) {
  const std::string key = normal(path);
  const Node* node = find(key);
  if (!node || node->folder) throw Failure(ErrorNumber::FileNotFound);
  const auto slash = key.rfind('/');
  Node* parent = find(slash == 0 ? "/" : key.substr(0, slash));
  auto& siblings = parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), key.substr(slash + 1)));
  nodes_.erase(key);
}

}  // namespace deckweld::test

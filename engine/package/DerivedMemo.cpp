#include "engine/package/DerivedMemo.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/package/Package.h"
#include "engine/package/Part.h"
#include "engine/package/PartName.h"
#include "platform/Failure.h"

namespace deckweld::engine::memo {

namespace {

// A value is not remembered when it depends on more parts than this (a master
// whose jumps lead into the slides, say): checking them would cost more than
// deriving it again.
constexpr std::size_t kMaxDependencies = 2000;
// The memory holds at most this many values; past it, it starts afresh.
constexpr std::size_t kMaxValues = 4096;

struct Dependency {
  std::string key;  // partKey of the name
  bool present = false;
  std::string contentType;
  Part::Stamp stamp;
  bool operator==(const Dependency&) const = default;
};

struct Remembered {
  std::vector<Dependency> dependencies;
  std::uint64_t value = 0;
};

struct Memory {
  std::mutex mutex;
  std::unordered_map<std::string, std::vector<Remembered>> values;
  std::size_t count = 0;
};

Memory& memory() {
  static Memory instance;
  return instance;
}

std::string keyOf(std::string_view kind, const Part& head) {
  std::string key(kind);
  key += '\n';
  key += partKey(head.name());
  return key;
}

bool holds(const Package& package, const Dependency& dependency) {
  const Part* part = package.find(dependency.key);
  if (!part) return !dependency.present;
  if (!dependency.present || part->contentType() != dependency.contentType) return false;
  const std::optional<Part::Stamp> stamp = part->stamp();
  return stamp && *stamp == dependency.stamp;
}

// `head` and every part its internal relationships reach, as the package
// holds them now; nothing when one of them has no stamp.
std::optional<std::vector<Dependency>> dependenciesOf(Part& head) {
  const Package& package = head.package();
  std::vector<Dependency> dependencies;
  std::unordered_set<std::string> seen{partKey(head.name())};
  std::deque<Part*> pending{&head};
  while (!pending.empty()) {
    Part& part = *pending.front();
    pending.pop_front();
    const std::optional<Part::Stamp> stamp = part.stamp();
    if (!stamp) return std::nullopt;
    dependencies.push_back({partKey(part.name()), true, part.contentType(), *stamp});
    if (!stamp->hasRelationships) continue;
    for (const Relationship& rel : part.relationships().all()) {
      if (rel.external || rel.targetPart.empty()) continue;
      std::string key = partKey(rel.targetPart);
      if (!seen.insert(key).second) continue;
      if (seen.size() > kMaxDependencies) return std::nullopt;
      if (Part* target = package.find(key)) {
        pending.push_back(target);
      } else {
        dependencies.push_back({std::move(key), false, {}, {}});
      }
    }
  }
  return dependencies;
}

}  // namespace

std::optional<std::uint64_t> find(std::string_view kind, Part& head) {
  if (!head.stamp()) return std::nullopt;
  Memory& m = memory();
  std::lock_guard lock(m.mutex);
  auto found = m.values.find(keyOf(kind, head));
  if (found == m.values.end()) return std::nullopt;
  for (const Remembered& remembered : found->second) {
    bool all = true;
    for (const Dependency& dependency : remembered.dependencies) {
      if (!holds(head.package(), dependency)) {
        all = false;
        break;
      }
    }
    if (all) return remembered.value;
  }
  return std::nullopt;
}

void remember(std::string_view kind, Part& head, std::uint64_t value) {
  std::optional<std::vector<Dependency>> dependencies;
  try {
    dependencies = dependenciesOf(head);
  } catch (const Failure&) {
    return;  // a part that cannot be read: its failure belongs to whoever reads it
  }
  if (!dependencies) return;
  Memory& m = memory();
  std::lock_guard lock(m.mutex);
  if (m.count >= kMaxValues) {
    m.values.clear();
    m.count = 0;
  }
  std::vector<Remembered>& list = m.values[keyOf(kind, head)];
  for (Remembered& remembered : list) {
    if (remembered.dependencies == *dependencies) {
      remembered.value = value;
      return;
    }
  }
  list.push_back({std::move(*dependencies), value});
  ++m.count;
}

void clear() {
  Memory& m = memory();
  std::lock_guard lock(m.mutex);
  m.values.clear();
  m.count = 0;
}

}  // namespace deckweld::engine::memo

#include "engine/preview/BoundedZip.h"

#include <algorithm>
#include <exception>

#include "engine/package/EngineFailure.h"
#include "engine/package/PartName.h"

namespace deckweld::engine {

BoundedZip::BoundedZip(const std::string& path, const PackageLimits& limits) : limits_(limits) {
  try {
    zip_ = ZipReader::open(path);
  } catch (const ZipError& error) {
    failAutomation(std::string("not a readable zip package (") + error.what() + ")");
  }
  const auto& entries = zip_->entries();
  if (entries.size() > limits_.maxEntries) {
    failAutomation("the package holds too many entries (" + std::to_string(entries.size()) + ")");
  }
  for (const ZipEntry& entry : entries) {
    // Entries with unsafe names are never looked at; the join refuses the
    // package for them, the look just does not see them.
    if (const auto name = partNameFromEntry(entry.name)) byKey_.emplace(partKey(*name), &entry);
  }
}

const ZipEntry* BoundedZip::find(std::string_view partName) const {
  const auto found = byKey_.find(partKey(partName));
  return found == byKey_.end() ? nullptr : found->second;
}

std::string BoundedZip::read(const ZipEntry& entry, std::uint64_t limit) const {
  // Refused by what the directory states, before a byte is inflated; the
  // reader never inflates beyond the stated size.
  if (entry.size > limit) {
    failAutomation("the entry " + entry.name + " is larger than " + std::to_string(limit) + " bytes");
  }
  if (entry.size > limits_.bombSize &&
      entry.size / std::max<std::uint64_t>(entry.compressedSize, 1) > limits_.bombRatio) {
    failAutomation("the entry " + entry.name + " inflates like a zip bomb; refused");
  }
  try {
    return zip_->read(entry, limit);
  } catch (const ZipError& error) {
    failAutomation(error.what());
  }
}

}  // namespace deckweld::engine

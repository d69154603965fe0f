// A zip file opened for a look at a few of its entries. The limits of a
// package opened for a join hold (entry count, inflated sizes, the ratio of a
// zip bomb), but nothing else is read or checked ahead: a look at a deck of
// hundreds of megabytes reads a few kilobytes of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/package/Package.h"
#include "engine/package/ZipArchive.h"

namespace deckweld::engine {

class BoundedZip {
 public:
  // Reads the zip directory of the file at `path`; fails with a
  // deckweld::Failure when it is not a zip file or holds too many entries.
  BoundedZip(const std::string& path, const PackageLimits& limits);

  // The entry of a part name ("/ppt/presentation.xml"), letter case folded as
  // part names compare; null when there is none.
  const ZipEntry* find(std::string_view partName) const;
  // The inflated bytes of an entry of at most `limit` bytes; fails with a
  // deckweld::Failure naming the entry when it is larger, inflates like a zip
  // bomb or is damaged.
  std::string read(const ZipEntry& entry, std::uint64_t limit) const;
  // An XML entry, held to the limit of one XML part.
  std::string readXml(const ZipEntry& entry) const { return read(entry, limits_.maxXmlPartSize); }

 private:
  PackageLimits limits_;
  std::shared_ptr<ZipReader> zip_;
  std::unordered_map<std::string, const ZipEntry*> byKey_;
};

}  // namespace deckweld::engine

/*
 * Compares parts by their bytes without parsing them, and strips references to relationships.
 * quickContentKey packs size and CRC-32 into one number, taken from the zip directory for stored,
 * unchanged parts. sameContent uses that key as a first filter, then streams both parts in 64 KiB
 * chunks through PartReader, which reads stored, unchanged parts from a zip stream and others from
 * their bytes. removeRelationshipReferences deletes every element that names one of the given ids.
 */
#include "engine/model/PartContent.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "engine/package/Part.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

// The size goes in the high 32 bits and is xored with the CRC in the low bits: size 10 with CRC
// 0xABCD gives (10 << 32) ^ 0xABCD. A zip entry records the CRC-32 of the uncompressed data, so
// both branches agree for equal bytes.
std::uint64_t quickContentKey(Part& part) {
  if (part.stored() && !part.changed()) {
    return (part.stored().entry->size << 32) ^ part.stored().entry->crc;
  }
  const std::string content = part.bytes();
  // crc32(0, Z_NULL, 0) gives zlib's initial CRC value.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.data()),
                          static_cast<uInt>(content.size()));
  return (static_cast<std::uint64_t>(content.size()) << 32) ^ static_cast<std::uint32_t>(crc);
}

namespace {

// Pulls the content of a part piece by piece.
class PartReader {
 public:
  explicit PartReader(Part& part) {
    if (part.stored() && !part.changed()) {
      stream_ = part.stored().zip->openStream(*part.stored().entry);
    } else {
      whole_ = part.bytes();
    }
  }
  std::size_t read(char* buffer, std::size_t capacity) {
    if (stream_) return stream_->read(buffer, capacity);
    // Once whole_ is used up, count is 0, which sameContent reads as the end.
    const std::size_t count = std::min(capacity, whole_.size() - offset_);
    std::memcpy(buffer, whole_.data() + offset_, count);
    offset_ += count;
    return count;
  }

 private:
  std::unique_ptr<ZipReader::Stream> stream_;
  std::string whole_;
  std::size_t offset_ = 0;
};

}  // namespace

bool sameContent(Part& first, Part& second) {
  // Two unchanged parts backed by one zip entry are equal without reading anything.
  if (first.stored() && second.stored() && !first.changed() && !second.changed() &&
      first.stored().entry == second.stored().entry) {
    return true;
  }
  if (quickContentKey(first) != quickContentKey(second)) return false;
  PartReader a(first);
  PartReader b(second);
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<char> bufferA(kChunk);
  std::vector<char> bufferB(kChunk);
  std::size_t haveA = 0;
  std::size_t haveB = 0;
  std::size_t atA = 0;
  std::size_t atB = 0;
  // The buffers are refilled independently, because a read may return less than a chunk. If A
  // holds 64 KiB and B holds 40 KiB, 40 KiB is compared, then only B is refilled while A continues
  // from offset 40 KiB.
  for (;;) {
    if (atA == haveA) {
      haveA = a.read(bufferA.data(), kChunk);
      atA = 0;
    }
    if (atB == haveB) {
      haveB = b.read(bufferB.data(), kChunk);
      atB = 0;
    }
    // Equal only when both parts end on the same pass.
    if (haveA == 0 || haveB == 0) return haveA == 0 && haveB == 0;
    const std::size_t count = std::min(haveA - atA, haveB - atB);
    if (std::memcmp(bufferA.data() + atA, bufferB.data() + atB, count) != 0) return false;
    atA += count;
    atB += count;
  }
}

// Matches are collected first and removed after the walk, so the tree is not changed under the
// walk. The part is marked changed even when nothing matched.
void removeRelationshipReferences(Part& slide, const std::vector<std::string>& ids) {
  std::unordered_set<std::string> wanted(ids.begin(), ids.end());
  std::vector<pugi::xml_node> doomed;
  forEachElement(slide.xml().document_element(), [&](pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      if (wanted.count(attribute.value()) != 0 && isRelationshipReference(node, attribute)) {
        doomed.push_back(node);
        // The whole element goes, so its children need not be checked.
        return Walk::SkipChildren;
      }
    }
    return Walk::Continue;
  });
  for (pugi::xml_node node : doomed) node.parent().remove_child(node);
  slide.markChanged();
}

}  // namespace deckweld::engine

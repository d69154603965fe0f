/*
 * Helpers over pugixml that read, declare and strip relationship references in part XML, and that
 * compare part contents. quickContentKey packs size and CRC-32 into one 64-bit key, taking both
 * from the zip directory when a part is stored and unchanged. sameContent uses that key to reject
 * quickly, then streams both parts through PartReader in 64 KiB chunks.
 * removeRelationshipReferences walks a part's element tree and deletes each element that names one
 * of the given relationship ids.
 */
#include "engine/model/XmlTools.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "engine/package/Part.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

// Only direct children are returned, in document order; text and comment nodes are skipped.
std::vector<pugi::xml_node> childElements(const pugi::xml_node& parent, std::string_view local) {
  std::vector<pugi::xml_node> list;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && localName(child) == local) list.push_back(child);
  }
  return list;
}

std::string relationshipAttribute(const pugi::xml_node& element, std::string_view local) {
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const std::string_view name = attribute.name();
    const std::string_view prefix = prefixOf(name);
    // Unprefixed attributes and xmlns declarations are skipped. The prefix must resolve to the
    // relationships namespace as seen from this element, so a foreign prefix with the same local
    // name is ignored.
    if (prefix.empty() || prefix == "xmlns" || localName(attribute) != local) continue;
    if (namespaceForPrefix(element, prefix) == ns::kRelationships) return attribute.value();
  }
  return "";
}

std::string relationshipPrefix(pugi::xml_node element) {
  // The document's first child may be a declaration or comment, so the walk moves on to the first
  // element.
  pugi::xml_node root = element.root().first_child();
  while (root && root.type() != pugi::node_element) root = root.next_sibling();
  for (pugi::xml_attribute attribute = root.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const std::string_view name = attribute.name();
    // Only bindings declared on the root are considered; a binding on an inner element is not
    // found here.
    if (name.substr(0, 6) == "xmlns:" && std::strcmp(attribute.value(), ns::kRelationships) == 0) {
      return std::string(name.substr(6));
    }
  }
  // When "r" is already bound on the root to another namespace, the prefix grows to "rr", "rrr"
  // and so on until it is free. The new declaration is added to the root.
  std::string prefix = "r";
  while (root.attribute(("xmlns:" + prefix).c_str())) prefix += "r";
  root.append_attribute(("xmlns:" + prefix).c_str()) = ns::kRelationships;
  return prefix;
}

// An empty prefix gives the bare local name; "r" and "id" give "r:id".
std::string qualified(const std::string& prefix, std::string_view local) {
  return prefix.empty() ? std::string(local) : prefix + ":" + std::string(local);
}

// The size goes in the high 32 bits and the CRC in the low 32. For example, size 5 and CRC 0x1234
// give 0x0000000500001234.
std::uint64_t quickContentKey(Part& part) {
  // A stored, unchanged part takes both values from the directory without inflating. Any other
  // part is hashed from its current bytes.
  if (part.stored() && !part.changed()) {
    return (part.stored().entry->size << 32) ^ part.stored().entry->crc;
  }
  const std::string content = part.bytes();
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.data()),
                          static_cast<uInt>(content.size()));
  return (static_cast<std::uint64_t>(content.size()) << 32) ^ static_cast<std::uint32_t>(crc);
}

namespace {

// Pulls the content of a part piece by piece.
class PartReader {
 public:
  // A stored, unchanged part is inflated from the zip as it is read; any other part is copied
  // whole into whole_.
  explicit PartReader(Part& part) {
    if (part.stored() && !part.changed()) {
      stream_ = part.stored().zip->openStream(*part.stored().entry);
    } else {
      whole_ = part.bytes();
    }
  }
  std::size_t read(char* buffer, std::size_t capacity) {
    if (stream_) return stream_->read(buffer, capacity);
    // At the end of whole_ the count is 0, which tells sameContent that this side is finished.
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
  // The same directory entry, unchanged on both sides, holds the same bytes without anything being
  // read.
  if (first.stored() && second.stored() && !first.changed() && !second.changed() &&
      first.stored().entry == second.stored().entry) {
    return true;
  }
  // Different keys prove different content, but equal keys may still be a CRC collision, so the
  // bytes are compared.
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
  // Each buffer is refilled only once it is used up, since the two readers may return chunks of
  // different sizes. For example, with 64 KiB in A and 30 KiB in B, the first 30 KiB are compared,
  // B is refilled, and A resumes at offset 30 KiB.
  for (;;) {
    if (atA == haveA) {
      haveA = a.read(bufferA.data(), kChunk);
      atA = 0;
    }
    if (atB == haveB) {
      haveB = b.read(bufferB.data(), kChunk);
      atB = 0;
    }
    // The parts are equal only when both readers end together; a part that is a prefix of the
    // other is not equal to it.
    if (haveA == 0 || haveB == 0) return haveA == 0 && haveB == 0;
    const std::size_t count = std::min(haveA - atA, haveB - atB);
    if (std::memcmp(bufferA.data() + atA, bufferB.data() + atB, count) != 0) return false;
    atA += count;
    atB += count;
  }
}

void removeRelationshipReferences(Part& slide, const std::vector<std::string>& ids) {
  std::unordered_set<std::string> wanted(ids.begin(), ids.end());
  std::vector<pugi::xml_node> doomed;
  // The depth-first walk uses an explicit stack, so deeply nested XML cannot exhaust the call
  // stack.
  std::vector<pugi::xml_node> stack{slide.xml().document_element()};
  while (!stack.empty()) {
    pugi::xml_node node = stack.back();
    stack.pop_back();
    bool refers = false;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute && !refers;
         attribute = attribute.next_attribute()) {
      const std::string_view prefix = prefixOf(attribute.name());
      // One attribute whose value is a wanted id, in a prefix bound to the relationships
      // namespace, marks the whole element.
      refers = !prefix.empty() && prefix != "xmlns" && wanted.count(attribute.value()) != 0 &&
               namespaceForPrefix(node, prefix) == ns::kRelationships;
    }
    // A marked element is removed whole, so its subtree is not visited.
    if (refers) {
      doomed.push_back(node);
      continue;
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) stack.push_back(child);
    }
  }
  // Removal waits until the walk ends, so nodes still on the stack stay valid. The part is marked
  // changed even when nothing was removed.
  for (pugi::xml_node node : doomed) node.parent().remove_child(node);
  slide.markChanged();
}

// Two 64-bit xor-then-multiply states over the seed, printed as a braced GUID whose third group
// starts with 4 and fourth with 8 to B.
std::string guidFromSeed(const std::string& seed) {
  std::uint64_t first = 1469598103934665603ull;
  std::uint64_t second = 1099511628211ull * 7919u;
  for (const char c : seed) {
    first = (first ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    second = (second ^ static_cast<unsigned char>(c)) * 14029467366897019727ull;
  }
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(first >> 32),
                static_cast<unsigned>((first >> 16) & 0xFFFF),
                static_cast<unsigned>(0x4000 | (first & 0x0FFF)),
                static_cast<unsigned>(0x8000 | ((second >> 48) & 0x3FFF)),
                static_cast<unsigned long long>(second & 0xFFFFFFFFFFFFull));
  return text;
}

}  // namespace deckweld::engine

#include "engine/preview/CompoundFacts.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/package/RegularFile.h"

namespace deckweld::engine {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
// A summary property set is a few hundred bytes; one far larger is not read.
constexpr std::uint64_t kMaxSummaryBytes = 1u << 20;
// Allocation table sectors read at most (8 MB of table, for a file of 1 GB
// in 512-byte sectors); a larger file's count is left out.
constexpr std::uint32_t kMaxTableSectors = 16384;
constexpr std::uint32_t kSlideCountProperty = 7;  // PIDDSI_SLIDECOUNT
constexpr std::uint16_t kFourByteInteger = 3;     // VT_I4
// FMTID_DocSummaryInformation as stored.
constexpr unsigned char kDocumentSummaryFormat[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                      0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

class CompoundReader {
 public:
  explicit CompoundReader(int fd) : fd_(fd) {}

  // The bytes of the stream named `name` at the root, at most `limit` long.
  std::optional<std::vector<unsigned char>> stream(std::u16string_view name, std::uint64_t limit) {
    unsigned char header[512];
    if (!readAt(header, sizeof header, 0)) return std::nullopt;
    const unsigned shift = le16(header + 0x1E);
    const unsigned miniShift = le16(header + 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6) return std::nullopt;
    sectorSize_ = 1u << shift;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end <= 0) return std::nullopt;
    sectorCount_ = (static_cast<std::uint64_t>(end) + sectorSize_ - 1) / sectorSize_ - 1;
    if (!readAllocationTable(header)) return std::nullopt;

    const auto directory = chain(le32(header + 0x30), sectorCount_ * sectorSize_);
    if (!directory) return std::nullopt;
    const std::uint32_t cutoff = le32(header + 0x38);
    for (const std::uint32_t child : rootChildren(*directory)) {
      const unsigned char* entry = directory->data() + child * 128ull;
      const std::uint16_t length = le16(entry + 0x40);
      if (entry[0x42] != 2 || length != 2 * (name.size() + 1) || !sameName(entry, name)) continue;
      const std::uint32_t start = le32(entry + 0x74);
      const std::uint64_t size = le32(entry + 0x78);  // the high half is unused below 4 GB
      if (size > limit) return std::nullopt;
      if (size >= cutoff) {
        auto bytes = chain(start, size);
        if (!bytes || bytes->size() < size) return std::nullopt;
        bytes->resize(size);
        return bytes;
      }
      // A small stream lies in the mini stream, the chain of the root entry
      // (the directory's first), in 64-byte pieces of its own table.
      const unsigned char* root = directory->data();
      if (root[0x42] != 5 || !readMiniTable(header)) return std::nullopt;
      const auto miniStream = chainSectors(le32(root + 0x74));
      if (!miniStream) return std::nullopt;
      return miniChain(*miniStream, start, size);
    }
    return std::nullopt;
  }

 private:
  // The entries of the root storage: the tree of siblings under the root
  // entry's child, each entry visited once. An entry of the same name inside
  // an embedded object's storage is not the deck's.
  static std::vector<std::uint32_t> rootChildren(const std::vector<unsigned char>& directory) {
    const std::uint64_t count = directory.size() / 128;
    std::vector<std::uint32_t> children;
    std::vector<std::uint32_t> waiting;
    std::set<std::uint32_t> visited;
    if (count > 0) waiting.push_back(le32(directory.data() + 0x4C));
    while (!waiting.empty()) {
      const std::uint32_t id = waiting.back();
      waiting.pop_back();
      if (id >= count || !visited.insert(id).second) continue;
      children.push_back(id);
      const unsigned char* entry = directory.data() + id * 128ull;
      waiting.push_back(le32(entry + 0x44));
      waiting.push_back(le32(entry + 0x48));
    }
    return children;
  }

  bool readAt(unsigned char* buffer, std::size_t length, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done < length) {
      const ssize_t got = ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  bool readSector(std::uint32_t index, unsigned char* out) const {
    return index < sectorCount_ && readAt(out, sectorSize_, (index + 1ull) * sectorSize_);
  }

  // The sector allocation table, from the header's list of its sectors and
  // the further lists chained after it.
  bool readAllocationTable(const unsigned char* header) {
    std::vector<std::uint32_t> tableSectors;
    for (int i = 0; i < 109; ++i) tableSectors.push_back(le32(header + 0x4C + 4 * i));
    std::vector<unsigned char> sector(sectorSize_);
    std::set<std::uint32_t> visited;
    for (std::uint32_t next = le32(header + 0x44); next < kLastRegularSector;) {
      if (!visited.insert(next).second || !readSector(next, sector.data())) return false;
      for (std::uint32_t k = 0; k + 4 < sectorSize_; k += 4) tableSectors.push_back(le32(sector.data() + k));
      if (tableSectors.size() > kMaxTableSectors) return false;
      next = le32(sector.data() + sectorSize_ - 4);
    }
    const std::uint32_t count = le32(header + 0x2C);
    if (count > sectorCount_ || count > tableSectors.size() || count > kMaxTableSectors) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!readSector(tableSectors[i], sector.data())) return false;
      for (std::uint32_t k = 0; k < sectorSize_; k += 4) fat_.push_back(le32(sector.data() + k));
    }
    return true;
  }

  bool readMiniTable(const unsigned char* header) {
    const auto table = chain(le32(header + 0x3C), std::uint64_t{le32(header + 0x40)} * sectorSize_);
    if (!table) return false;
    for (std::size_t k = 0; k + 4 <= table->size(); k += 4) miniFat_.push_back(le32(table->data() + k));
    return true;
  }

  // The sector numbers of a chain; none when it loops or leaves the file.
  std::optional<std::vector<std::uint32_t>> chainSectors(std::uint32_t start) const {
    std::vector<std::uint32_t> sectors;
    std::set<std::uint32_t> visited;
    for (std::uint32_t at = start; at != kEndOfChain; at = fat_[at]) {
      if (at >= fat_.size() || at >= sectorCount_ || !visited.insert(at).second) return std::nullopt;
      sectors.push_back(at);
    }
    return sectors;
  }

  // The bytes of a chain, whole sectors up to `limit` bytes.
  std::optional<std::vector<unsigned char>> chain(std::uint32_t start, std::uint64_t limit) const {
    const auto sectors = chainSectors(start);
    if (!sectors) return std::nullopt;
    std::vector<unsigned char> bytes;
    for (const std::uint32_t at : *sectors) {
      if (bytes.size() >= limit) break;
      bytes.resize(bytes.size() + sectorSize_);
      if (!readSector(at, bytes.data() + bytes.size() - sectorSize_)) return std::nullopt;
    }
    return bytes;
  }

  // A small stream's bytes, its 64-byte pieces read where the mini stream's
  // sectors hold them.
  std::optional<std::vector<unsigned char>> miniChain(const std::vector<std::uint32_t>& miniStream,
                                                      std::uint32_t start, std::uint64_t size) const {
    constexpr std::uint64_t kPiece = 64;
    std::vector<unsigned char> bytes;
    std::set<std::uint32_t> visited;
    for (std::uint32_t at = start; bytes.size() < size; at = miniFat_[at]) {
      if (at >= miniFat_.size() || !visited.insert(at).second) return std::nullopt;
      const std::uint64_t offset = at * kPiece;
      const std::uint64_t sector = offset / sectorSize_;
      if (sector >= miniStream.size()) return std::nullopt;
      bytes.resize(bytes.size() + kPiece);
      if (!readAt(bytes.data() + bytes.size() - kPiece, kPiece,
                  (miniStream[sector] + 1ull) * sectorSize_ + offset % sectorSize_))
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
  }

  static bool sameName(const unsigned char* entry, std::u16string_view name) {
    for (std::size_t k = 0; k < name.size(); ++k) {
      if (le16(entry + 2 * k) != name[k]) return false;
    }
    return true;
  }

  int fd_;
  std::uint32_t sectorSize_ = 512;
  std::uint64_t sectorCount_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
};

// The slide count of a document summary property set; -1 without one.
int slideCountOf(const std::vector<unsigned char>& set) {
  const auto has = [&set](std::uint64_t offset, std::uint64_t length) {
    return offset + length <= set.size();
  };
  if (!has(0, 48) || le16(set.data()) != 0xFFFE || le32(set.data() + 24) < 1) return -1;
  if (std::memcmp(set.data() + 28, kDocumentSummaryFormat, 16) != 0) return -1;
  const std::uint64_t section = le32(set.data() + 44);
  if (!has(section, 8)) return -1;
  const std::uint32_t properties = le32(set.data() + section + 4);
  for (std::uint64_t i = 0; i < properties && has(section + 8 + 8 * i, 8); ++i) {
    const unsigned char* entry = set.data() + section + 8 + 8 * i;
    if (le32(entry) != kSlideCountProperty) continue;
    const std::uint64_t value = section + le32(entry + 4);
    if (!has(value, 8) || le16(set.data() + value) != kFourByteInteger) return -1;
    const auto count = static_cast<std::int32_t>(le32(set.data() + value + 4));
    // Some writers state 0 whatever the deck holds: a count of nothing is no
    // count, as a 97-2003 deck without slides is next to unheard of.
    return count > 0 ? count : -1;
  }
  return -1;
}

}  // namespace

int compoundSlideCount(const std::string& path) {
  const OpenedFile opened = openRegularFile(path);
  if (opened.fd < 0) return -1;
  CompoundReader reader(opened.fd);
  const auto summary = reader.stream(
      u"\x05"
      u"DocumentSummaryInformation",
      kMaxSummaryBytes);
  ::close(opened.fd);
  return summary ? slideCountOf(*summary) : -1;
}

}  // namespace deckweld::engine

/*
 * Tells a presentation's format from its first bytes. A zip signature means an Open XML package,
 * or OpenDocument when an uncompressed presentation mimetype appears in the first 128 bytes. The
 * compound-file signature leads to a walk of that file's directory, which tells an encrypted
 * package from a binary presentation or a directory that cannot be read. All reads use pread at
 * explicit offsets, and Descriptor closes the file on return or throw.
 */
#include "engine/package/FileFormat.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/package/EngineFailure.h"
#include "engine/package/RegularFile.h"

namespace deckweld::engine {

namespace {

constexpr unsigned char kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Little-endian: bytes 01 02 03 04 give 0x04030201.
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Reads up to `length` bytes at `offset`; the count read (short at the end).
std::size_t readAt(int fd, unsigned char* buffer, std::size_t length, std::uint64_t offset) {
  // pread may return fewer bytes than asked, so the loop continues until done. It retries EINTR
  // and stops at end of file or any other error.
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Closes the descriptor when the check is over.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

// The stream names in a compound file's directory, read through its sector
// allocation table with every index checked; empty when the structure is
// broken.
std::set<std::string> compoundStreamNames(int fd, std::uint64_t fileSize) {
  std::set<std::string> names;
  unsigned char header[512];
  if (readAt(fd, header, sizeof header, 0) != sizeof header) return names;
  // Only shifts 9 and 12, that is sectors of 512 or 4096 bytes, are accepted; any other shift
  // counts as a broken structure.
  const unsigned shift = le16(header + 0x1E);
  if (shift != 9 && shift != 12) return names;
  const std::uint64_t sectorSize = 1ull << shift;
  // The header takes the first sector's room, and the remainder is rounded up. With 512-byte
  // sectors, a 1536-byte file gives (1024 + 511) / 512 = 2 sectors.
  const std::uint64_t sectorCount =
      fileSize > sectorSize ? (fileSize - sectorSize + sectorSize - 1) / sectorSize : 0;
  auto readSector = [&](std::uint32_t index, std::vector<unsigned char>& out) {
    if (index >= sectorCount) return false;
    out.resize(sectorSize);
    // Sector i lives at (i + 1) times the sector size because of the header. An index past the
    // file, or a short read, gives false.
    return readAt(fd, out.data(), sectorSize, (index + 1ull) * sectorSize) == sectorSize;
  };
  // The sector allocation table: the sectors listed in the header (enough for
  // the directory of any presentation; further lists are not followed).
  std::vector<std::uint32_t> fat;
  std::vector<unsigned char> sector;
  const std::uint32_t fatSectors = le32(header + 0x2C);
  // The header lists up to 109 table sectors from offset 0x4C. Each of them adds sectorSize / 4
  // entries, which is 128 for 512-byte sectors.
  for (std::uint32_t i = 0; i < 109 && i < fatSectors; ++i) {
    const std::uint32_t at = le32(header + 0x4C + 4 * i);
    if (!readSector(at, sector)) return {};
    for (std::uint64_t k = 0; k < sectorSize; k += 4) fat.push_back(le32(sector.data() + k));
  }
  // The directory chain starts at the sector named at 0x30. Values from 0xFFFFFFFA upward end the
  // chain.
  std::uint32_t current = le32(header + 0x30);
  std::set<std::uint32_t> visited;
  while (current < 0xFFFFFFFA) {
    // A sector seen twice, an index past the table, or an unreadable sector makes the whole result
    // empty, so a looping chain cannot run forever.
    if (!visited.insert(current).second || current >= fat.size() || !readSector(current, sector)) return {};
    // Directory entries are 128 bytes each: 4 per 512-byte sector, 32 per 4096-byte one.
    for (std::uint64_t offset = 0; offset + 128 <= sectorSize; offset += 128) {
      const unsigned char* entry = sector.data() + offset;
      const std::uint16_t length = le16(entry + 0x40);
      // The name length at 0x40 counts bytes including the terminator; lengths outside 2 to 64
      // mark entries with no usable name.
      if (length < 2 || length > 64) continue;
      std::string name;
      // k + 2 < length stops before the two-byte terminator, so length 8 gives three characters.
      // Units above 127 become '?', which still leaves ASCII names comparable.
      for (std::uint16_t k = 0; k + 2 < length; k += 2) {
        const std::uint16_t unit = le16(entry + k);
        name += unit < 128 ? static_cast<char>(unit) : '?';
      }
      names.insert(name);
    }
    current = fat[current];
  }
  return names;
}

}  // namespace

FileFormat detectFileFormat(const std::string& path) {
  const OpenedFile opened = openRegularFile(path);
  if (opened.fd < 0) failAutomation(path + ": the file cannot be opened: " + opened.problem + ".");
  const Descriptor file{opened.fd};
  // A failed seek gives size 0. Every sector index then fails its bound check, and a compound file
  // is reported as damaged.
  const off_t end = ::lseek(file.fd, 0, SEEK_END);
  const auto size = static_cast<std::uint64_t>(end < 0 ? 0 : end);
  unsigned char head[8] = {};
  const std::size_t got = readAt(file.fd, head, sizeof head, 0);
  // Any of the four signature pairs counts as a zip, including the one an empty archive starts
  // with.
  if (got >= 4 && head[0] == 'P' && head[1] == 'K' && (head[2] == 3 || head[2] == 5) &&
      (head[3] == 4 || head[3] == 6)) {
    // OpenDocument puts an uncompressed "mimetype" entry first.
    unsigned char first[128] = {};
    const std::size_t length = readAt(file.fd, first, sizeof first, 0);
    const std::string start(reinterpret_cast<const char*>(first), length);
    // The first entry's name and uncompressed content sit next to each other in its local header,
    // so a plain text search finds them. A zip without them is reported as Open XML.
    if (start.find("mimetypeapplication/vnd.oasis.opendocument.presentation") != std::string::npos) {
      return FileFormat::OpenDocument;
    }
    return FileFormat::OpenXml;
  }
  if (got == 8 && std::memcmp(head, kCompoundSignature, 8) == 0) {
    const std::set<std::string> names = compoundStreamNames(file.fd, size);
    if (names.count("EncryptedPackage") != 0 || names.count("EncryptionInfo") != 0) {
      return FileFormat::EncryptedOpenXml;
    }
    // An empty set covers both a broken structure and a directory with no usable names.
    if (names.empty()) return FileFormat::DamagedCompound;
    return FileFormat::LegacyBinary;
  }
  return FileFormat::Unknown;
}

}  // namespace deckweld::engine

#include "engine/package/FileFormat.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "engine/EngineFailure.h"

namespace deckweld::engine {

namespace {

constexpr unsigned char kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The stream names in a compound file's directory, read through its sector
// allocation table with every index checked; empty when the structure is
// broken.
std::set<std::string> compoundStreamNames(std::ifstream& file, std::uint64_t fileSize) {
  std::set<std::string> names;
  unsigned char header[512];
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return names;
  const unsigned shift = le16(header + 0x1E);
  if (shift != 9 && shift != 12) return names;
  const std::uint64_t sectorSize = 1ull << shift;
  const std::uint64_t sectorCount = fileSize > sectorSize ? (fileSize - sectorSize + sectorSize - 1) / sectorSize : 0;
  auto readSector = [&](std::uint32_t index, std::vector<unsigned char>& out) {
    if (index >= sectorCount) return false;
    out.resize(sectorSize);
    file.clear();
    file.seekg(static_cast<std::streamoff>((index + 1ull) * sectorSize));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(sectorSize)));
  };
  // The sector allocation table: the sectors listed in the header (enough for
  // the directory of any presentation; further lists are not followed).
  std::vector<std::uint32_t> fat;
  std::vector<unsigned char> sector;
  const std::uint32_t fatSectors = le32(header + 0x2C);
  for (std::uint32_t i = 0; i < 109 && i < fatSectors; ++i) {
    const std::uint32_t at = le32(header + 0x4C + 4 * i);
    if (!readSector(at, sector)) return {};
    for (std::uint64_t k = 0; k < sectorSize; k += 4) fat.push_back(le32(sector.data() + k));
  }
  std::uint32_t current = le32(header + 0x30);
  std::set<std::uint32_t> visited;
  while (current < 0xFFFFFFFA) {
    if (!visited.insert(current).second || current >= fat.size() || !readSector(current, sector)) return {};
    for (std::uint64_t offset = 0; offset + 128 <= sectorSize; offset += 128) {
      const unsigned char* entry = sector.data() + offset;
      const std::uint16_t length = le16(entry + 0x40);
      if (length < 2 || length > 64) continue;
      std::string name;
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
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int err = errno;
    failAutomation(path + ": the file cannot be opened (" + std::strerror(err) + ")");
  }
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(file.tellg());
  file.seekg(0);
  unsigned char head[8] = {};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  const std::streamsize got = file.gcount();
  if (got >= 4 && head[0] == 'P' && head[1] == 'K' && (head[2] == 3 || head[2] == 5) && (head[3] == 4 || head[3] == 6)) {
    // OpenDocument puts an uncompressed "mimetype" entry first.
    char first[128] = {};
    file.clear();
    file.seekg(0);
    file.read(first, sizeof first);
    const std::string start(first, static_cast<std::size_t>(file.gcount()));
    if (start.find("mimetypeapplication/vnd.oasis.opendocument.presentation") != std::string::npos) {
      return FileFormat::OpenDocument;
    }
    return FileFormat::OpenXml;
  }
  if (got == 8 && std::memcmp(head, kCompoundSignature, 8) == 0) {
    const std::set<std::string> names = compoundStreamNames(file, size);
    if (names.count("EncryptedPackage") != 0 || names.count("EncryptionInfo") != 0) {
      return FileFormat::EncryptedOpenXml;
    }
    if (names.empty()) return FileFormat::DamagedCompound;
    return FileFormat::LegacyBinary;
  }
  return FileFormat::Unknown;
}

}  // namespace deckweld::engine

// The records of a zip archive (PKWARE APPNOTE) as the reader reads them and
// the writer writes them: signatures and sizes, little-endian fields, the
// local and central headers and the end records, zip64 forms included. Only
// ZipReader.cpp and ZipWriter.cpp use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace deckweld::engine::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
// A field too small for its value holds this, and the zip64 extra field the value.
inline constexpr std::uint32_t kMax32 = 0xffffffffu;
// How much of a local header's extra field is read along with it in one go.
inline constexpr std::size_t kExtraAllowance = 256;

// Little-endian fields read from a record.
inline std::uint16_t u16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
inline std::uint32_t u32(const char* p) { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }
inline std::uint64_t u64(const char* p) { return u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32; }

// An entry as the writer records it, for its local header and, at the end,
// its central header.
struct WrittenEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The local header the writer writes for an entry (a zip64 one for sizes of
// 4 GB and more). Every entry has the same fixed time stamp.
std::string localHeader(const WrittenEntry& entry);
// The entry's central directory header.
std::string centralHeader(const WrittenEntry& entry);
// The records that end the archive: the zip64 end record and its locator
// when the directory needs them, then the end of central directory record.
std::string endRecords(std::uint64_t count, std::uint64_t directoryStart, std::uint64_t directorySize);

}  // namespace deckweld::engine::zip

/*
 * Builds the byte strings of zip local headers, central directory headers and end records,
 * switching to zip64 forms when a size, offset or count does not fit its classic field. Each
 * builder appends little-endian fields to a Record in the order the format lays them out, then
 * returns the bytes. The writer calls localHeader before an entry's data, and later calls
 * centralHeader with the same entry and its offset. endRecords comes last, once the directory's
 * start and size are known.
 */
#include "engine/package/ZipRecords.h"

namespace deckweld::engine::zip {

namespace {

constexpr std::uint32_t kDosTime = 0;       // 00:00:00
constexpr std::uint32_t kDosDate = 0x0021;  // 1980-01-01, the earliest DOS date
constexpr std::uint32_t kUtf8Names = 0x0800;

// Little-endian field writer for zip records.
class Record {
 public:
  Record() { bytes_.reserve(128); }
  // Only the low 16 bits are kept. u32 and u64 build on this by writing the low half first, so
  // 0x12345678 comes out as the bytes 78 56 34 12.
  void u16(std::uint32_t value) {
    const char pair[] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
    bytes_.append(pair, 2);
  }
  void u32(std::uint32_t value) {
    u16(value & 0xffff);
    u16(value >> 16);
  }
  void u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value & 0xffffffffu));
    u32(static_cast<std::uint32_t>(value >> 32));
  }
  void text(const std::string& value) { bytes_ += value; }
  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace

std::string localHeader(const WrittenEntry& entry) {
  // The test uses >= because kMax32 itself means "see the extra field", so a size of exactly
  // 0xffffffff must also go to zip64.
  const bool zip64 = entry.size >= kMax32 || entry.compressedSize >= kMax32;
  Record header;
  header.u32(kLocalHeaderSignature);
  header.u16(zip64 ? 45 : 20);
  header.u16(kUtf8Names);
  header.u16(entry.method);
  header.u16(kDosTime);
  header.u16(kDosDate);
  header.u32(entry.crc);
  header.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(entry.compressedSize));
  header.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(entry.size));
  header.u16(static_cast<std::uint32_t>(entry.name.size()));
  // The extra field is 20 bytes: a 4-byte tag and length, then two 8-byte sizes, uncompressed
  // first.
  header.u16(zip64 ? 20 : 0);
  header.text(entry.name);
  if (zip64) {
    header.u16(0x0001);
    header.u16(16);
    header.u64(entry.size);
    header.u64(entry.compressedSize);
  }
  return header.bytes();
}

std::string centralHeader(const WrittenEntry& entry) {
  // Sizes and offset are judged separately, and the extra field holds only the values that
  // overflow, in the order size, compressed size, offset. For example, an offset of 5 GB with
  // small sizes gives 8 bytes of extra.
  const bool bigSize = entry.size >= kMax32 || entry.compressedSize >= kMax32;
  const bool bigOffset = entry.offset >= kMax32;
  Record extra;
  if (bigSize) {
    extra.u64(entry.size);
    extra.u64(entry.compressedSize);
  }
  if (bigOffset) extra.u64(entry.offset);
  Record header;
  header.u32(kCentralHeaderSignature);
  header.u16((3u << 8) | (bigSize || bigOffset ? 45u : 20u));  // made on Unix
  header.u16(bigSize || bigOffset ? 45 : 20);
  header.u16(kUtf8Names);
  header.u16(entry.method);
  header.u16(kDosTime);
  header.u16(kDosDate);
  header.u32(entry.crc);
  header.u32(bigSize ? kMax32 : static_cast<std::uint32_t>(entry.compressedSize));
  header.u32(bigSize ? kMax32 : static_cast<std::uint32_t>(entry.size));
  header.u16(static_cast<std::uint32_t>(entry.name.size()));
  // Adds 4 for the extra field's tag and length, so the 5 GB example states 12.
  header.u16(extra.size() == 0 ? 0 : static_cast<std::uint32_t>(extra.size() + 4));
  header.u16(0);               // comment
  header.u16(0);               // disk
  header.u16(0);               // internal attributes
  header.u32(0100644u << 16);  // a regular file, rw-r--r--
  header.u32(bigOffset ? kMax32 : static_cast<std::uint32_t>(entry.offset));
  header.text(entry.name);
  if (extra.size() != 0) {
    header.u16(0x0001);
    header.u16(static_cast<std::uint32_t>(extra.size()));
    header.text(extra.bytes());
  }
  return header.bytes();
}

std::string endRecords(std::uint64_t count, std::uint64_t directoryStart, std::uint64_t directorySize) {
  // The test uses >= because 0xffff in the 16-bit count fields defers to the zip64 record.
  const bool zip64 = count >= 0xffff || directoryStart >= kMax32 || directorySize >= kMax32;
  Record end;
  if (zip64) {
    // The zip64 end record starts right after the directory.
    const std::uint64_t zip64End = directoryStart + directorySize;
    end.u32(kZip64EndSignature);
    // 44 is the record's 56 bytes minus its signature and this size field.
    end.u64(44);
    end.u16((3u << 8) | 45u);
    end.u16(45);
    end.u32(0);
    end.u32(0);
    end.u64(count);
    end.u64(count);
    end.u64(directorySize);
    end.u64(directoryStart);
    end.u32(kZip64LocatorSignature);
    end.u32(0);
    // The locator points back at the zip64 end record, followed by a total of one disk.
    end.u64(zip64End);
    end.u32(1);
  }
  end.u32(kEndSignature);
  end.u16(0);
  end.u16(0);
  end.u16(zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  end.u16(zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directorySize));
  end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directoryStart));
  end.u16(0);
  return end.bytes();
}

}  // namespace deckweld::engine::zip

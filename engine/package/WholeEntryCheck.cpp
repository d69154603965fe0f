#include "engine/package/WholeEntryCheck.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/package/GrowingBuffer.h"

namespace deckweld::engine {

namespace {

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One decompressor and one output buffer per thread: both checking threads
// use them at once.
struct CheckTools {
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor{libdeflate_alloc_decompressor()};
  GrowingBuffer input;
  GrowingBuffer output;
};

thread_local CheckTools tools;

[[noreturn]] void longer(const ZipEntry& entry) {
  throw ZipError("the entry " + entry.name + " is longer than its directory says");
}
[[noreturn]] void shorter(const ZipEntry& entry) {
  throw ZipError("the entry " + entry.name + " is shorter than its directory says");
}

}  // namespace

bool checkableWhole(const ZipEntry& entry) {
  return entry.size > 0 && entry.size <= kWholeCheckLimit && entry.compressedSize <= kWholeCheckLimit;
}

void checkWhole(const ZipEntry& entry, const char* data, char* into) {
  const std::size_t size = static_cast<std::size_t>(entry.size);
  std::uint32_t crc = 0;
  if (entry.stored) {
    if (entry.compressedSize > entry.size) longer(entry);
    if (entry.compressedSize < entry.size) shorter(entry);
    crc = libdeflate_crc32(0, data, size);
    if (into) std::memcpy(into, data, size);
  } else {
    if (!tools.decompressor) throw ZipError("cannot start inflating " + entry.name);
    char* out = into ? into : tools.output.reserve(size);
    std::size_t produced = 0;
    switch (libdeflate_deflate_decompress(tools.decompressor.get(), data,
                                          static_cast<std::size_t>(entry.compressedSize), out, size,
                                          &produced)) {
      case LIBDEFLATE_SUCCESS:
        break;
      case LIBDEFLATE_INSUFFICIENT_SPACE:
        longer(entry);
      default:
        throw ZipError("the entry " + entry.name + " is damaged (invalid deflate data)");
    }
    if (produced < size) shorter(entry);
    crc = libdeflate_crc32(0, out, size);
  }
  if (crc != entry.crc) {
    throw ZipError("the entry " + entry.name + " is damaged (its CRC-32 does not match the directory)");
  }
}

char* wholeCheckInput(std::size_t size) { return tools.input.reserve(size == 0 ? 1 : size); }

}  // namespace deckweld::engine

/*
 * Checks an entry's compressed bytes already in memory with libdeflate, comparing lengths and
 * CRC-32 with the directory. The constructor picks the buffers. The calling thread's own set
 * serves entries whose two sizes are both at most 1 MiB. The one process-wide set serves larger
 * entries up to 16 MiB, if its mutex can be taken at once. Otherwise, including for empty entries,
 * there are none. input() then gives the read buffer, check() does the work, and the destructor
 * gives the shared set back.
 */
#include "engine/package/WholeEntryCheck.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "engine/package/GrowingBuffer.h"

namespace deckweld::engine {

namespace {

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// Held by the one WholeEntryCheck using sharedTools, from its constructor to its destructor.
std::mutex sharedToolsTaken;

}  // namespace

// A decompressor and the buffers an entry is read and inflated into.
struct CheckTools {
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor{libdeflate_alloc_decompressor()};
  GrowingBuffer input;
  GrowingBuffer output;
};

namespace {

thread_local CheckTools ownTools;
CheckTools sharedTools;

[[noreturn]] void longer(const ZipEntry& entry) {
  throw ZipError("the entry " + entry.name + " is longer than its directory says");
}
[[noreturn]] void shorter(const ZipEntry& entry) {
  throw ZipError("the entry " + entry.name + " is shorter than its directory says");
}

}  // namespace

WholeEntryCheck::WholeEntryCheck(const ZipEntry& entry) : entry_(entry) {
  if (entry.size == 0 || entry.size > kWholeCheckLimit || entry.compressedSize > kWholeCheckLimit) return;
  if (entry.size <= kSharedWholeCheckFrom && entry.compressedSize <= kSharedWholeCheckFrom) {
    tools_ = &ownTools;
  } else if (sharedToolsTaken.try_lock()) {
    tools_ = &sharedTools;
    shared_ = true;
  }
}

WholeEntryCheck::~WholeEntryCheck() {
  if (shared_) sharedToolsTaken.unlock();
}

// A request for 0 bytes still asks for 1.
char* WholeEntryCheck::input(std::size_t size) { return tools_->input.reserve(size == 0 ? 1 : size); }

void WholeEntryCheck::check(const char* data, char* into) {
  const ZipEntry& entry = entry_;
  CheckTools& tools = *tools_;
  const std::size_t size = static_cast<std::size_t>(entry.size);
  std::uint32_t crc = 0;
  if (entry.stored) {
    if (entry.compressedSize > entry.size) longer(entry);
    if (entry.compressedSize < entry.size) shorter(entry);
    crc = libdeflate_crc32(0, data, size);
    if (into) std::memcpy(into, data, size);
  } else {
    if (!tools.decompressor) throw ZipError("cannot start inflating " + entry.name);
    // When into is given, inflation goes straight there.
    char* out = into ? into : tools.output.reserve(size);
    std::size_t produced = 0;
    switch (libdeflate_deflate_decompress(tools.decompressor.get(), data,
                                          static_cast<std::size_t>(entry.compressedSize), out, size,
                                          &produced)) {
      case LIBDEFLATE_SUCCESS:
        break;
      // More output than the directory's size does not fit the buffer; longer() throws, so nothing
      // falls through to the next case.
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

}  // namespace deckweld::engine

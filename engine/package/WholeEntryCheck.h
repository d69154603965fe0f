// Checking an entry whose compressed bytes are in memory against its
// directory record (sizes and CRC-32). libdeflate inflates and sums a whole
// buffer several times faster than zlib's streaming inflate, and checking
// every picture of every input is most of what the check costs a join; the
// entries it serves are bounded so that the inflated copy stays small.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/package/ZipArchive.h"

namespace deckweld::engine {

// The largest entry (inflated or not) checked whole; larger ones are
// checked by streaming.
inline constexpr std::uint64_t kWholeCheckLimit = 16ull << 20;

bool checkableWhole(const ZipEntry& entry);

// Throws ZipError, as the streaming check would, when `data` (the entry's
// compressedSize bytes) does not inflate to what the directory says. With
// `into` (room for the entry's size), the inflated bytes are left there.
void checkWhole(const ZipEntry& entry, const char* data, char* into = nullptr);

// A buffer of at least `size` bytes for reading an entry's compressed bytes
// in, kept per thread.
char* wholeCheckInput(std::size_t size);

}  // namespace deckweld::engine

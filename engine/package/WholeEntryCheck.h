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
// Entries larger than this (inflated or not) are checked with the one set of
// tools the process keeps for them; smaller ones with the tools of their
// thread. The buffers grow to the largest entry they served, and a set of
// picture-sized buffers for every checking thread (the join's own and one
// per open input) added up to tens of megabytes.
inline constexpr std::uint64_t kSharedWholeCheckFrom = 1ull << 20;

struct CheckTools;

// The tools for checking one entry whole, held while it is checked. Empty
// when the entry is to be streamed instead: it is larger than
// kWholeCheckLimit, or large while another thread holds the shared set.
class WholeEntryCheck {
 public:
  explicit WholeEntryCheck(const ZipEntry& entry);
  ~WholeEntryCheck();
  WholeEntryCheck(const WholeEntryCheck&) = delete;
  WholeEntryCheck& operator=(const WholeEntryCheck&) = delete;
  explicit operator bool() const { return tools_ != nullptr; }

  // A buffer of at least `size` bytes for reading the entry's compressed
  // bytes in, valid while this check is held.
  char* input(std::size_t size);
  // Throws ZipError, as the streaming check would, when `data` (the entry's
  // compressedSize bytes) does not inflate to what the directory says. With
  // `into` (room for the entry's size), the inflated bytes are left there.
  void check(const char* data, char* into = nullptr);

 private:
  const ZipEntry& entry_;
  CheckTools* tools_ = nullptr;
  bool shared_ = false;
};

}  // namespace deckweld::engine

// A buffer that grows to the largest size asked of it and is never cleared:
// kept from one use to the next, it spares the kernel mapping and clearing
// fresh pages for every entry or save.
#pragma once

#include <cstddef>
#include <memory>

namespace deckweld::engine {

struct GrowingBuffer {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
  // At least `size` bytes, their content undefined.
  char* reserve(std::size_t size) {
    if (size > capacity) {
      bytes = std::make_unique_for_overwrite<char[]>(size);
      capacity = size;
    }
    return bytes.get();
  }
};

}  // namespace deckweld::engine

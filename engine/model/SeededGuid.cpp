/*
 * Hashes the seed's bytes into two 64-bit states, each by xor-then-multiply with its own
 * multiplier, and prints them in the braced GUID layout. The third group always starts with 4, and
 * the fourth starts with 8, 9, A or B.
 */
#include "engine/model/SeededGuid.h"

#include <cstdint>
#include <cstdio>

namespace deckweld::engine {

std::string guidFromSeed(const std::string& seed) {
  std::uint64_t first = 1469598103934665603ull;
  std::uint64_t second = 1099511628211ull * 7919u;
  for (const char c : seed) {
    first = (first ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    second = (second ^ static_cast<unsigned char>(c)) * 14029467366897019727ull;
  }
  // The braced text is 38 characters, so 40 leaves room for the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(first >> 32),
                static_cast<unsigned>((first >> 16) & 0xFFFF),
                static_cast<unsigned>(0x4000 | (first & 0x0FFF)),
                static_cast<unsigned>(0x8000 | ((second >> 48) & 0x3FFF)),
                static_cast<unsigned long long>(second & 0xFFFFFFFFFFFFull));
  return text;
}

}  // namespace deckweld::engine

/*
 * Shifts each byte of the text by the key's bytes in turn, upward to scramble and downward to
 * unscramble, with both directions going through walk.
 */
#include "samples/SampleScrambler.h"

#include "platform/Failure.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

template <class Shift>
std::string walk(EventPump& events, const std::string& text, const std::string& key, Shift shift) {
  // Reading a code from an empty key is an invalid argument, as reading the
  // code of empty text is.
  if (key.empty() && !text.empty()) throw Failure(ErrorNumber::InvalidArgument);
  std::string result;
  result.reserve(text.size());
  std::size_t p = 0;
  for (const char c : text) {
    events.pumpEvents();
    const int a = static_cast<unsigned char>(c);
    const int k = static_cast<unsigned char>(key[p]);
    p = (p + 1) % key.size();
    result += static_cast<char>(static_cast<unsigned char>(shift(a, k)));
  }
  return result;
}

}  // namespace

std::string ScrambleText(EventPump& events, const std::string& text, const std::string& key) {
  return walk(events, text, key, [](int a, int k) {
    // With a = 200 and k = 100, v is 300 and becomes 45; unscrambling gives 45 - 100 = -55, and
    // adding 255 gives 200 again.
    int v = a + k;
    if (v > 255) v -= 255;
    return v;
  });
}

std::string UnscrambleText(EventPump& events, const std::string& text, const std::string& key) {
  return walk(events, text, key, [](int a, int k) {
    int v = a - k;
    if (v < 1) v += 255;
    return v;
  });
}

}  // namespace deckweld

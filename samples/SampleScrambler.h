// The scrambler of the stored sample list: each byte of the text's UTF-8 form
// (a code from 0 to 255) is shifted by the matching byte of a key applied
// cyclically, wrapping within 1..255. Events are pumped once per byte so that a
// long list keeps the window responsive.
#pragma once

#include <string>

namespace deckweld {

class EventPump;

// The key of the stored sample list.
inline constexpr const char* kSampleListKey = "marigold";

// v = a + k, less 255 when above 255. The result has the input's length. An
// empty key fails with 5 unless the text is empty too.
std::string ScrambleText(EventPump& events, const std::string& text, const std::string& key);
// v = a - k, plus 255 when below 1. Gives back the input of ScrambleText for
// every text of codes 1 to 255.
std::string UnscrambleText(EventPump& events, const std::string& text, const std::string& key);

}  // namespace deckweld

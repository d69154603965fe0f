// The failure of a conversion through LibreOffice, and how its texts name a
// file: one number for all of them, the description says what went wrong.
#pragma once

#include <string>

#include "platform/Failure.h"

namespace deckweld::engine {

[[noreturn]] inline void failConversion(const std::string& description) {
  throw Failure(ErrorNumber::AutomationUnspecified, description);
}

inline std::string quotedPath(const std::string& path) { return "\"" + path + "\""; }

}  // namespace deckweld::engine

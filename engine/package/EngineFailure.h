// How the engine fails: every automation member raises a deckweld::Failure with
// the unspecified automation error number and a description that names the
// file and what went wrong.
#pragma once

#include <string>

#include "platform/Failure.h"

namespace deckweld::engine {

[[noreturn]] inline void failAutomation(const std::string& description) {
  throw Failure(ErrorNumber::AutomationUnspecified, description);
}

}  // namespace deckweld::engine

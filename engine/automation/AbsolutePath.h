// The one spelling of a file name the automation objects go by: absolute and
// lexically normal, so that a presentation saved under one spelling is known
// again under another.
#pragma once

#include <string>

namespace deckweld::engine {

// Fails with an automation error for an empty name or one that cannot be
// made absolute.
std::string absolutePath(const std::string& fileName);

}  // namespace deckweld::engine

// The application title: the caption of every message box that names no title
// of its own. Start-up derives it from the product name, which is fixed.
#pragma once

namespace deckweld {

inline constexpr const char* kProductName = "Deckweld";
inline constexpr const char* kApplicationTitle = "Deckweld";

}  // namespace deckweld

// Names of the remembered values in the per-user settings store.
#pragma once

namespace deckweld::settings {

inline constexpr const char* kApp = "Quenlow";
inline constexpr const char* kSection = "Deckweld";

inline constexpr const char* kText1 = "Text1";
inline constexpr const char* kLastFolderDot = "LastFolderDot";
inline constexpr const char* kLastFolder = "LastFolder";
inline constexpr const char* kExtension = "Extension";
inline constexpr const char* kSnapshot = "Snapshot";

}  // namespace deckweld::settings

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
// "1": joined.ppt is converted into a real PowerPoint 97-2003 file at the end.
inline constexpr const char* kPpt97Output = "Ppt97Output";

}  // namespace deckweld::settings

// The location texts the error report names, one per trapped procedure. The
// trailing blank is part of each text.
#pragma once

namespace deckweld::location {

// Each text is given to a Trap as its location. errorReportText places it after the description's
// CR LF and before "at line ", so the trailing blank keeps it apart from those words.
inline constexpr const char* FormLoad = "in Tarnvale2021/08/31.Form1.Form_Load ";
inline constexpr const char* AddFiles = "in Tarnvale2021/08/31.Form1.PushButton1_Click ";
inline constexpr const char* BrowseOutput = "in Tarnvale2021/08/31.Form1.PushButton12_Click ";
inline constexpr const char* StartJoining = "in Tarnvale2021/08/31.Form1.PushButton2_Click ";
inline constexpr const char* Help = "in Tarnvale2021/08/31.Form1.PushButton3_Click ";
inline constexpr const char* AddAll = "in Tarnvale2021/08/31.Form1.PushButton4_Click ";
inline constexpr const char* ClearList = "in Tarnvale2021/08/31.Form1.PushButton6_Click ";
inline constexpr const char* LoadSamples = "in Tarnvale2021/08/31.Form1.PushButton7_Click ";
// The only location whose prefix differs from the window and presentation procedures around it; it
// belongs to the sub-folder walk of a folder scan.
inline constexpr const char* SubDirectoryWalk = "in Mordeline2021/08/31.AddFolder.GetSubDirectories2016 ";
inline constexpr const char* CreateTarget = "in Tarnvale2021/08/31.Powerpoint1.CreateTarget ";
// This is one literal split over two lines for width. The report shows its spelling to users
// exactly as written here.
inline constexpr const char* CopyWithSourceFormating =
    "in Tarnvale2021/08/31.Powerpoint1.CopyWithSourceFormating ";
inline constexpr const char* AppendTarget = "in Tarnvale2021/08/31.Powerpoint1.AppendTarget ";

}  // namespace deckweld::location

// The opt-in real PowerPoint 97-2003 output: the join writes Open XML, and
// after the last file joined.ppt is converted once, through LibreOffice, in
// place. The choice is kept in the settings store.
#pragma once

#include <functional>
#include <string>

namespace deckweld {

class SettingsStore;
class FileSystem;

inline constexpr const char* kPpt97ItemText = "Save as PowerPoint 97-2003 (.ppt) - some shapes may be lost";
inline constexpr const char* kPpt97NeedsLibreOffice =
    "A PowerPoint 97-2003 file needs LibreOffice, which is not installed (no soffice program on the PATH).";

bool ppt97OutputWanted(SettingsStore& settings);
void setPpt97Output(SettingsStore& settings, bool wanted);

// What the join asks of LibreOffice. An empty function means LibreOffice is
// not there.
struct LegacyOffice {
  std::function<void()> beginJoin;
  std::function<void()> endJoin;
  // Converts the Open XML file into a 97-2003 file at the same path,
  // atomically; fails with a description in LibreOffice's own words.
  std::function<void(const std::string& file)> toPpt97;
};

// The end of a join: when the 97-2003 output is wanted and the output exists,
// converts it once; then lets LibreOffice go (its processes and folders),
// whatever the outcome. Fails when the conversion fails or LibreOffice is
// missing; the Open XML output stays.
void finishJoinOutput(SettingsStore& settings, FileSystem& files, const LegacyOffice& office,
                      const std::string& output);

}  // namespace deckweld

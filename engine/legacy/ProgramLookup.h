// Finding a program the way posix_spawnp and the shell find it: the first
// executable regular file of that name in the folders of the PATH. The one
// place that says whether LibreOffice is installed.
#pragma once

#include <string>
#include <string_view>

namespace deckweld::engine {

inline constexpr const char* kLibreOfficeProgram = "soffice";

// The full path of name on the PATH, or empty text when no folder holds an
// executable regular file of that name. A name with a "/" is checked as it is.
std::string findProgramOnPath(std::string_view name);

// Whether LibreOffice's "soffice" can be started from the PATH.
bool libreOfficeOnPath();

}  // namespace deckweld::engine

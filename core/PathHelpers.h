// Small path and file helpers shared by every part of the system. Paths use
// "/" on this platform; the text algorithms take the separator as a parameter
// so that they can be checked against the Windows forms too.
#pragma once

#include <string>

namespace deckweld {

class EventPump;
class FileSystem;

// How a path style treats its separator: the separator itself, and how many
// separators a leading run of them is collapsed to (two for network paths on
// Windows, one on POSIX, which has no network-path form).
struct PathStyle {
  char separator;
  int leadingRun;
  static constexpr PathStyle posix() { return {'/', 1}; }
  static constexpr PathStyle windows() { return {'\\', 2}; }
};

inline constexpr char kSeparator = '/';

// The file every join writes, in the output folder.
inline constexpr const char* kOutputFileName = "joined.ppt";
// The output file in `folder` as the join names it: the folder as given, a
// separator and kOutputFileName (a folder that ends in a separator gives a
// doubled one, which the file system reads as one).
std::string outputFileIn(const std::string& folder);
// The same with a name of the caller's (deckweld-join --name) for kOutputFileName.
std::string outputFileIn(const std::string& folder, const std::string& name);
// The output a join writes: outputFileIn(folder, name), cleaned by
// CollapseBackslashes. Every front end composes it here.
std::string joinOutputPath(const std::string& folder, const std::string& name);

// Replaces doubled separators by single ones, scanning from the left (a
// replaced pair is not looked at again: three become two); a leading run of
// separators becomes exactly style.leadingRun of them.
std::string collapseSeparators(const std::string& path, PathStyle style);
std::string CollapseBackslashes(const std::string& path);

// The text after the last separator; the whole path when there is none.
std::string fileNamePart(const std::string& path, char separator);
std::string GetFileName(const std::string& path);

// True for an existing file or folder; never fails.
bool FileExists(FileSystem& files, const std::string& path);
// True only for an existing folder; never fails.
bool IsDirectory(FileSystem& files, const std::string& path);
// Pumps events once, then deletes the file, forcing the delete of a read-only
// file; never fails and tells nothing.
void RemoveFile(FileSystem& files, EventPump& events, const std::string& path);
// The desktop folder with one trailing separator.
std::string GetDesktopFolder(FileSystem& files);

}  // namespace deckweld

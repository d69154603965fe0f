// The folder walk and the file listing that fill the file list: the folders
// below a folder, breadth-first; the files of one folder matching a wildcard;
// whether a path is an existing file; and the screen for unusable folder names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckweld {

class Dialogs;
class EventPump;
class FileSystem;
struct Platform;

// Paths and names longer than this cannot be used (the platform's path limit).
inline constexpr std::size_t kMaxPathLength = 260;

// Extends folders (each entry ending in "/") with every folder below its
// entries, level by level, each level grouped by parent in listing order.
// Folders that cannot be read (70, 76) are dropped silently; other failures
// are reported with the walk's location and the walk goes on. Pumps events.
void GetSubDirectories2016(FileSystem& files, EventPump& events, Dialogs& dialogs,
                           std::vector<std::string>& folders, bool recurse);
void GetSubDirectories2016(Platform& platform, std::vector<std::string>& folders, bool recurse);

// The bare names of the files in folder (with or without its trailing "/")
// matching pattern, in listing order; empty when nothing matches or the
// folder cannot be read. Never fails.
std::vector<std::string> GetFileList(FileSystem& files, const std::string& folder,
                                     const std::string& pattern);

// True when path can be opened as an existing file (a folder gives false).
// Never fails.
bool IsExistingFile(FileSystem& files, const std::string& path);

// True when a folder name holds a character the walk refuses: a control
// character (below 32, or 127 to 159), "?", or bytes that are not UTF-8.
bool HasUnsafeChars(std::string_view name);

// The number of characters (code points) of UTF-8 text; each byte of a broken
// sequence counts as one.
std::size_t characterCount(std::string_view text);

}  // namespace deckweld

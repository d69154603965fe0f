// The file list: the ordered input files of the join, held by the list control.
// Every adder ends in AddFileToList; scanned files pass AddScannedFile first.
#pragma once

#include <string>

namespace deckweld {

class FileSystem;
class ListControl;

// Appends path, unchanged, after the last entry.
void AddFileToList(ListControl& list, const std::string& path);

// The acceptance rule for a file found by a scan of folder (given without its
// trailing "/"): names beginning with "~", paths that are not existing files
// and files whose attributes are exactly hidden + archive (34) are left out;
// any other file is added with its separators collapsed. Failures reach the
// caller.
void AddScannedFile(FileSystem& files, ListControl& list, const std::string& folder, const std::string& name);

// True when an entry's text equals path exactly (case-sensitive).
bool IsFileInList(const ListControl& list, const std::string& path);

}  // namespace deckweld

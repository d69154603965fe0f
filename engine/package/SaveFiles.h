// Flushing a saved file and its folder to disk (the new file itself is
// written through ReplacementFile).
#pragma once

#include <string>

namespace deckweld::engine {

// Flushes the folder holding `path` to disk (its entries: a rename into it);
// the system's error number when that fails, 0 otherwise.
int flushFolderOf(const std::string& path);

// Flushes the file at `path` to disk, then its folder; the system's error
// number when either fails, 0 otherwise.
int flushFileAndFolderOf(const std::string& path);

}  // namespace deckweld::engine

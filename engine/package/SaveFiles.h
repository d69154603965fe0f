// The temporary file a save writes beside its target before renaming it over
// the target. Its name says whose it is: ".<target name>.saving-<pid>-XXXXXX",
// and the writing process holds a lock on it for as long as it lives. A file
// of that form whose process is gone and whose lock nobody holds is left over
// from a save that was interrupted (killed, or the machine stopped), and the
// next save of the same target removes it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace deckweld::engine {

struct SaveFile {
  int fd = -1;
  std::string path;
};

// Creates and locks a new temporary file beside `target`; the error text of
// the system when that fails (nothing created then).
SaveFile createSaveFile(const std::string& target, std::string& error);

// Removes the temporary files of earlier saves of `target` whose processes
// are gone; never a file of a live process, nor anything that is not such a
// temporary file (a folder, a link, another user's file, another name).
// Returns how many were removed.
int removeStaleSaveFiles(const std::string& target);

// The process a temporary save file of `targetName` belongs to, when
// `fileName` is one (by name alone).
std::optional<pid_t> saveFileOwner(const std::string& fileName, const std::string& targetName);

// Flushes the folder holding `path` to disk (its entries: a rename into it);
// the system's error number when that fails, 0 otherwise.
int flushFolderOf(const std::string& path);

// Flushes the file at `path` to disk, then its folder; the system's error
// number when either fails, 0 otherwise.
int flushFileAndFolderOf(const std::string& path);

}  // namespace deckweld::engine

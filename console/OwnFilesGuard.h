// The paths of deckweld-join's options that would have the join write over
// the user's own files: a report or an output name that leads to a listed
// input (by device and inode, after the folders given were walked), a report
// that is the output, and anything at either path that this program never
// replaces (a folder, a device, a FIFO, a symbolic link, a file with other
// names). Each is an error of the command line, found before anything is
// written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace deckweld {

// The problem with writing the join report to report ("-" is standard
// output, never a problem), or nothing.
std::optional<std::string> reportPathProblem(FileSystem& files, const std::string& report,
                                             const std::string& output,
                                             const std::vector<std::string>& inputs);

// The problem with writing the output, named by --name, to output, or nothing.
std::optional<std::string> outputNameProblem(FileSystem& files, const std::string& output,
                                             const std::vector<std::string>& inputs);

}  // namespace deckweld

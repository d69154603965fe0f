// The files of deckweld-join's command line put on the list: each as dropping
// it on the window's list would, in the order given, except that a folder's
// tree never brings in the output file (or its set-aside copy). A file named
// on its own is kept, and joins as the output was before the join.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

struct Platform;

void addCommandLineFiles(Platform& platform, const std::vector<std::string>& files,
                         const std::string& outputPath);

}  // namespace deckweld

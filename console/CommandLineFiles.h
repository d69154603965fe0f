// The files of deckweld-join's command line put on the list: each as dropping
// it on the window's list would, in the order given, except that a folder's
// tree never brings in the output file (or its set-aside copy). A file named
// on its own is kept, and joins as the output was before the join.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "join/SlideSelections.h"

namespace deckweld {

struct Platform;

// slides: for each of files, the slides it joins (nothing for all); the
// selections come back keyed by the list position of the file's entry.
SlideSelections addCommandLineFiles(Platform& platform, const std::vector<std::string>& files,
                                    const std::string& outputPath,
                                    const std::vector<std::optional<std::vector<int>>>& slides = {});

}  // namespace deckweld

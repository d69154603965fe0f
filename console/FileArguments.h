// The FILE arguments of deckweld-join, each a path or FILE@RANGES (slides of
// one file, see core/SlideRanges.h). An argument that names an existing file
// or folder as a whole is that file, '@' and all; any other argument holding
// an '@' is split at its last '@' into the file and its ranges. So a file
// whose name holds '@' is reached by its plain name, and a range of it by
// adding "@RANGES"; when both "x" and a file "x@3" exist, "x@3" is the file and
// slide 3 of x is "x@3-3".
//
// The ranges are checked against the file's slide count here, before the join
// starts, so that a range outside a file is refused with nothing done.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace deckweld {

class FileSystem;

struct FileArgument {
  std::string path;
  std::optional<std::string> ranges;  // the text after '@' when the argument was split
};

FileArgument splitFileArgument(FileSystem& files, const std::string& argument);

// The arguments resolved: their paths, and for each the slides it selects
// (nothing for a whole file), or the first error of the command line.
struct ResolvedFiles {
  std::vector<std::string> paths;
  std::vector<std::optional<std::vector<int>>> slides;
  std::string error;  // not empty when an argument is wrong
};

// slideCount: the slide count of a presentation file; fails when it cannot
// be read.
ResolvedFiles resolveFileArguments(FileSystem& files, const std::vector<std::string>& arguments,
                                   const std::function<int(const std::string&)>& slideCount);

}  // namespace deckweld

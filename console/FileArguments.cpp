/*
 * Splits each FILE argument into a path and optional ranges. For each ranged argument it parses
 * the ranges, checks that the file exists and is not a folder, counts its slides through the
 * caller's function, and resolves the ranges against that count. The first failing argument ends
 * the walk, and its message comes back in error.
 */
#include "console/FileArguments.h"

#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/SlideRanges.h"

namespace deckweld {

FileArgument splitFileArgument(FileSystem& files, const std::string& argument) {
  const auto at = argument.rfind('@');
  if (at == std::string::npos || FileExists(files, argument)) return {argument, std::nullopt};
  return {argument.substr(0, at), argument.substr(at + 1)};
}

ResolvedFiles resolveFileArguments(FileSystem& files, const std::vector<std::string>& arguments,
                                   const std::function<int(const std::string&)>& slideCount) {
  ResolvedFiles resolved;
  for (const std::string& argument : arguments) {
    const FileArgument split = splitFileArgument(files, argument);
    resolved.paths.push_back(split.path);
    // An empty slot is added before any check, so paths and slides stay index-aligned and a whole
    // file keeps nullopt.
    resolved.slides.emplace_back();
    if (!split.ranges) continue;
    auto fail = [&](const std::string& why) {
      resolved.error = argument + ": " + why;
      return resolved;
    };
    std::string why;
    const auto items = parseSlideRanges(*split.ranges, &why);
    if (!items) return fail(why);
    if (!FileExists(files, split.path)) return fail("there is no file " + split.path);
    if (IsDirectory(files, split.path))
      return fail(split.path + " is a folder; slides are chosen from a file");
    int count = 0;
    try {
      count = slideCount(split.path);
    } catch (...) {
      return fail("the slides of " + split.path + " cannot be counted: " + currentFailureDescription());
    }
    const auto slides = resolveSlideRanges(*items, count, &why);
    if (!slides) return fail(why);
    resolved.slides.back() = *slides;
  }
  return resolved;
}

}  // namespace deckweld

/*
 * Checks the report and output paths against the listed inputs, and against each other, before a
 * join writes anything. Two paths are taken to lead to the same file when both exist with the same
 * identity, or when their resolved folder plus name match, which also catches a file not yet made.
 * Each check returns the first problem as a message, or nothing.
 */
#include "console/OwnFilesGuard.h"

#include "platform/ReplacementFile.h"

namespace deckweld {

namespace {

// The folder, resolved, and the name: where a path puts a file, whether or
// not one is there.
std::string placeOf(FileSystem& files, const std::string& path) {
  const auto slash = path.rfind('/');
  // "a.ppt" gives folder ".", "/a.ppt" gives "/", and "x/a.ppt" gives "x".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string resolved = files.canonicalPath(folder);
  // A root result already ends in '/', so the slash is added only when it is missing.
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  return resolved + name;
}

// The listed input that path leads to, if any.
std::optional<std::string> inputAt(FileSystem& files, const std::string& path,
                                   const std::vector<std::string>& inputs) {
  const auto target = files.identityBehind(path);
  const std::string place = placeOf(files, path);
  for (const auto& input : inputs) {
    const auto file = files.identityBehind(input);
    if (target && file && file->sameFileAs(*target)) return input;
    if (placeOf(files, input) == place) return input;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> reportPathProblem(FileSystem& files, const std::string& report,
                                             const std::string& output,
                                             const std::vector<std::string>& inputs) {
  if (report == "-") return std::nullopt;
  // The input check comes first, so a report path that is both an input and the output is named as
  // the input.
  if (const auto input = inputAt(files, report, inputs))
    return "--report " + report + ": it is the listed file " + *input + ", which the report would replace";
  const auto target = files.identityBehind(report);
  const auto written = files.identityBehind(output);
  if ((target && written && target->sameFileAs(*written)) || placeOf(files, report) == placeOf(files, output))
    return "--report " + report + ": it is the joined output itself";
  // The kinds of thing never replaced are checked last, after the clashes.
  if (const auto why = whyNotReplaceable(report)) return "--report: " + *why;
  return std::nullopt;
}

std::optional<std::string> outputNameProblem(FileSystem& files, const std::string& output,
                                             const std::vector<std::string>& inputs) {
  if (const auto input = inputAt(files, output, inputs))
    return "--name: " + output + " is the listed file " + *input + ", which the join would replace";
  if (const auto why = whyNotReplaceable(output)) return "--name: " + *why;
  return std::nullopt;
}

}  // namespace deckweld

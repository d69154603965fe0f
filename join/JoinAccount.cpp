#include "join/JoinAccount.h"

#include <algorithm>

namespace deckweld {

namespace {

// A reason on one line, so that each file of the end report keeps its own.
std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool lineEnd = c == '\r' || c == '\n';
    if (!lineEnd) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Why an entry is not wholly in the output: what its operation found (a save
// refused without a report, a source passed over), else the first error
// report shown while it ran, else the shortfall itself.
std::string reasonOf(const EntryAccount& entry, const std::string& outputName) {
  const EntryResult& result = entry.result;
  const std::string why = oneLine(!result.reason.empty() ? result.reason : entry.firstReport);
  if (result.saved && result.sourceSlides > 0 && result.slidesSaved >= 0 &&
      result.slidesSaved < result.sourceSlides) {
    const std::string part = "only " + std::to_string(result.slidesSaved) + " of its " +
                             std::to_string(result.sourceSlides) + " slides " +
                             (result.slidesSaved == 1 ? "was" : "were") + " joined";
    return why.empty() ? part : part + ": " + why;
  }
  if (!why.empty()) return why;
  if (!result.saved) return withOutputName("joined.ppt was not saved with its slides", outputName);
  return withOutputName("its slides could not be counted in joined.ppt", outputName);
}

}  // namespace

std::string withOutputName(std::string text, const std::string& outputName) {
  const std::string standard = kOutputFileName;
  if (outputName == standard) return text;
  for (auto at = text.find(standard); at != std::string::npos;
       at = text.find(standard, at + outputName.size()))
    text.replace(at, standard.size(), outputName);
  return text;
}

std::string notJoinedDescription(const std::vector<const EntryAccount*>& missing,
                                 const std::string& outputName) {
  std::string text = withOutputName(kNotJoinedHeading, outputName);
  // Files passed over for one reason (the converter had given up) are listed
  // under that reason, given once, after the files with reasons of their own.
  std::vector<std::string> groupReasons;
  std::vector<std::vector<std::string>> groups;
  for (const EntryAccount* entry : missing) {
    if (!entry->result.passedOver) {
      text += "\n " + entry->source + ": " + reasonOf(*entry, outputName);
      continue;
    }
    const std::string why = reasonOf(*entry, outputName);
    const auto found = std::find(groupReasons.begin(), groupReasons.end(), why);
    if (found == groupReasons.end()) {
      groupReasons.push_back(why);
      groups.push_back({entry->source});
    } else {
      groups[static_cast<std::size_t>(found - groupReasons.begin())].push_back(entry->source);
    }
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    text += "\n Passed over: " + groupReasons[g];
    for (const auto& source : groups[g]) text += "\n  " + source;
  }
  return text;
}

std::string reasonNotWhole(const EntryAccount& entry, const std::string& outputName) {
  return reasonOf(entry, outputName);
}

}  // namespace deckweld

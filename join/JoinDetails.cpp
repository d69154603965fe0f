#include "join/JoinDetails.h"

#include <cstddef>
#include <string_view>

#include "core/MeasureText.h"
#include "core/PathHelpers.h"

namespace deckweld {

namespace {

std::string sizeText(const automation::SlideSize& size) { return pageSizeText(size.width, size.height); }

// A reason as the Details give it under the file's name: the path the
// engine puts before its descriptions is already said by the name above.
std::string withoutPath(std::string reason, const std::string& source) {
  if (source.empty()) return reason;
  const std::string lead = source + ": ";
  if (reason.rfind(lead, 0) == 0) reason.erase(0, lead.size());
  for (auto at = reason.find(source); at != std::string::npos; at = reason.find(source, at)) {
    const std::string name = GetFileName(source);
    reason.replace(at, source.size(), name);
    at += name.size();
  }
  return reason;
}

// The typefaces a deck uses but does not carry are told in one line: a deck
// typed in thirty fonts would otherwise fill the Details with them.
std::vector<std::string> groupedLosses(const std::vector<std::string>& lost) {
  constexpr std::string_view kFont = "font ";
  constexpr std::string_view kNotEmbedded = " (not embedded)";
  std::vector<std::string> lines;
  std::vector<std::string> fonts;
  std::size_t fontsAt = 0;
  for (const auto& item : lost) {
    const std::string_view text = item;
    if (text.size() > kFont.size() + kNotEmbedded.size() && text.substr(0, kFont.size()) == kFont &&
        text.substr(text.size() - kNotEmbedded.size()) == kNotEmbedded) {
      if (fonts.empty()) fontsAt = lines.size();
      fonts.emplace_back(text.substr(kFont.size(), text.size() - kFont.size() - kNotEmbedded.size()));
      continue;
    }
    lines.push_back(item);
  }
  if (!fonts.empty()) {
    std::string line = fonts.size() == 1 ? "font " : "fonts ";
    for (std::size_t i = 0; i < fonts.size(); ++i) line += (i == 0 ? "" : ", ") + fonts[i];
    line += kNotEmbedded;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(fontsAt), line);
  }
  return lines;
}

}  // namespace

bool joinHasDetails(const std::vector<EntryAccount>& entries) {
  for (const auto& entry : entries) {
    if (!entry.result.whole() || entry.result.fitted() || !entry.result.notCarriedOver.empty()) return true;
  }
  return false;
}

std::string joinDetailsText(const std::vector<EntryAccount>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    const EntryResult& result = entry.result;
    if (!text.empty()) text += "\n\n";
    text += GetFileName(entry.source) + ": ";
    if (result.whole()) {
      text +=
          std::to_string(result.slidesSaved) + (result.slidesSaved == 1 ? " slide" : " slides") + " joined";
    } else {
      text += "not wholly joined: " + withoutPath(reasonNotWhole(entry), entry.source);
      // Each slide the engine left out was reported on its own.
      for (std::size_t r = 1; r < entry.reports.size(); ++r)
        text += "\n  also: " + withoutPath(entry.reports[r], entry.source);
    }
    if (result.fitted()) {
      text += "\n  fitted from " + sizeText(result.sourceSize) + " to " + sizeText(result.outputSize) +
              ", scaled by " + decimalText(result.scale(), 2);
    }
    if (result.converted) text += "\n  read through LibreOffice";
    for (const auto& lost : groupedLosses(result.notCarriedOver)) text += "\n  not carried over: " + lost;
  }
  return text;
}

}  // namespace deckweld

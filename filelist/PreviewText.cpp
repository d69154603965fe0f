/*
 * Turns the facts read from a presentation file into the short lines shown for a hovered entry,
 * including a file size in units of 1024.
 */
#include "filelist/PreviewText.h"

#include <cmath>
#include <iterator>

#include "core/MeasureText.h"

namespace deckweld {

std::string fileSizeText(std::uint64_t bytes) {
  // Below one kilobyte the exact count is shown, for example "1 byte" or "512 bytes".
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Compared as shown, so that 1023.99 KB reads as 1 MB rather than 1024 KB.
  while (std::round(value) >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  // One decimal where it says something (1.2 MB), none past ten (820 KB).
  return decimalText(value, value < 10 ? 1 : 0) + " " + kUnits[unit];
}

std::vector<std::string> previewLines(const PresentationFacts& facts) {
  using Kind = PresentationFacts::Kind;
  std::vector<std::string> lines;
  switch (facts.kind) {
    // An unreadable file gets only this line. Every other kind may add a kind label, then its
    // known facts.
    case Kind::Unreadable:
      lines.push_back("Cannot be read" +
                      (facts.errorDescription.empty() ? std::string() : ": " + facts.errorDescription));
      return lines;
    case Kind::OpenDocument:
      lines.emplace_back("OpenDocument presentation");
      break;
    case Kind::Legacy97:
      lines.emplace_back("PowerPoint 97-2003 presentation");
      break;
    case Kind::PasswordProtected:
      lines.emplace_back("Password protected: cannot be joined");
      break;
    case Kind::OpenXml:
      break;
  }
  // A negative slide count is left out, and so is a page without both dimensions. The size line is
  // always added.
  if (facts.slides >= 0) lines.push_back("Slides: " + std::to_string(facts.slides));
  if (facts.widthEmu > 0 && facts.heightEmu > 0)
    lines.push_back("Page: " + pageSizeText(facts.widthEmu, facts.heightEmu));
  lines.push_back("File size: " + fileSizeText(facts.fileSize));
  return lines;
}

}  // namespace deckweld

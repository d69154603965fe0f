#include "engine/automation/NotCarriedOver.h"

#include <set>
#include <string_view>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Package.h"
#include "engine/package/Part.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"
#include "engine/transfer/TransferLedger.h"

namespace deckweld::engine {

namespace {

constexpr std::string_view kVbaProjectType = "application/vnd.ms-office.vbaProject";

// The typefaces a part's text names, read from its bytes rather than parsed:
// a deck of many slides is then never held parsed for the report. A theme's
// per-script fonts (a:font script=...) name the faces text of that script
// would take, which most decks never hold: they are not counted as used.
void addTypefacesNamed(const std::string& text, std::set<std::string>& typefaces) {
  constexpr std::string_view kAttribute = "typeface=\"";
  for (auto at = text.find(kAttribute); at != std::string::npos; at = text.find(kAttribute, at)) {
    const auto element = text.rfind('<', at);
    const auto name = element == std::string::npos ? element : text.find_first_of(" \t\r\n", element);
    at += kAttribute.size();
    if (name != std::string::npos && name >= 5 && text.compare(name - 5, 5, ":font") == 0) continue;
    const auto end = text.find('"', at);
    if (end == std::string::npos) break;
    const std::string typeface = text.substr(at, end - at);
    // "+mj-lt" and its kin name the theme's fonts, which are read from the
    // theme itself.
    if (!typeface.empty() && typeface[0] != '+') typefaces.insert(typeface);
  }
}

std::set<std::string> embeddedTypefaces(PresentationDocument& document) {
  std::set<std::string> typefaces;
  const pugi::xml_node list =
      childInNamespace(document.presentationElement(), ns::kPresentation, "embeddedFontLst");
  for (pugi::xml_node entry : childrenNamed(list, "embeddedFont")) {
    typefaces.insert(childInNamespace(entry, ns::kPresentation, "font").attribute("typeface").value());
  }
  return typefaces;
}

}  // namespace

std::vector<std::string> notCarriedOverBy(PresentationDocument& document) {
  std::vector<std::string> lost;
  const std::vector<Part*> parts = document.package().parts();
  for (Part* part : parts) {
    if (part->contentType() == kVbaProjectType) {
      lost.push_back("macros (" + part->name() + ")");
      break;
    }
  }
  const std::vector<std::string>& fontLosses = TransferLedger::of(document).fontLosses();
  lost.insert(lost.end(), fontLosses.begin(), fontLosses.end());
  const std::set<std::string> embedded = embeddedTypefaces(document);
  if (embedded.empty()) return lost;
  std::set<std::string> used;
  for (Part* part : parts) {
    if (part->contentType() == contenttype::kSlide || part->contentType() == contenttype::kTheme)
      addTypefacesNamed(part->bytes(), used);
  }
  for (const auto& typeface : used) {
    if (embedded.count(typeface) == 0) lost.push_back("font " + typeface + " (not embedded)");
  }
  return lost;
}

}  // namespace deckweld::engine

/*
 * Brings the embedded fonts that pasted slides use from the source deck into the target. The
 * typefaces the slides reach are found by scanning raw XML for typeface attributes, without
 * parsing it. Each of the four faces of each used entry in the source's embeddedFontLst is then
 * handled. A face the target lacks is copied through copyPart and added to the target's list. A
 * face both decks embed is settled by keeping the subset that draws more of the target's text for
 * that face, with a rollback that restores the old bytes. Faces that cannot be carried whole are
 * noted as losses on the source's ledger, and the two embedding flags are copied only when some
 * face was added.
 */
#include "engine/transfer/EmbeddedFonts.h"

#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Package.h"
#include "engine/package/Part.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"
#include "engine/transfer/FontCharacters.h"
#include "engine/transfer/TextByFace.h"
#include "engine/transfer/TransferLedger.h"

namespace deckweld::engine {

namespace {

// The face elements an embeddedFont entry may hold; each is looked up by this local name.
constexpr std::string_view kStyles[] = {"regular", "bold", "italic", "boldItalic"};

// The typefaces named in `text` (XML read as bytes: a deck of many slides is
// then never held parsed for this).
void addTypefacesNamed(const std::string& text, std::unordered_set<std::string>& typefaces) {
  constexpr std::string_view kAttribute = "typeface=\"";
  // Each search resumes past the previous opening quote; for example, typeface="Arial" adds Arial,
  // and a value with no closing quote ends the scan.
  for (auto at = text.find(kAttribute); at != std::string::npos; at = text.find(kAttribute, at)) {
    at += kAttribute.size();
    const auto end = text.find('"', at);
    if (end == std::string::npos) break;
    typefaces.insert(text.substr(at, end - at));
  }
}

bool isXml(const std::string& contentType) {
  // A suffix test, so that types such as application/xml and those ending in +xml both count; a
  // type shorter than three characters does not.
  return contentType.size() >= 3 && contentType.compare(contentType.size() - 3, 3, "xml") == 0;
}

// The typefaces named by the slides and by everything they reach but other
// slides (notes, charts, diagrams, layouts, masters, themes), and by the
// source's notes master and its theme, which its notes pages were set in.
std::unordered_set<std::string> typefacesReached(PresentationDocument& source,
                                                 const std::vector<Part*>& slides) {
  std::unordered_set<std::string> typefaces;
  std::unordered_set<std::string> seen;
  std::vector<Part*> stack;
  auto visit = [&](Part* part) {
    // Keyed by partKey so that a part reached from several slides is scanned once; a null part,
    // such as an absent notes master, is skipped.
    if (part && seen.insert(partKey(part->name())).second) stack.push_back(part);
  };
  for (Part* slide : slides) visit(slide);
  visit(source.notesMaster());
  while (!stack.empty()) {
    Part& part = *stack.back();
    stack.pop_back();
    if (isXml(part.contentType())) addTypefacesNamed(part.bytes(), typefaces);
    if (!part.hasRelationships()) continue;
    for (const Relationship& rel : part.relationships().all()) {
      Part* next = rel.external || rel.targetPart.empty() ? nullptr : source.package().find(rel.targetPart);
      // Other slides are not followed, so fonts used only by slides that are not pasted are not
      // counted; non-XML targets are not followed either.
      if (!next || next->contentType() == contenttype::kSlide || !isXml(next->contentType())) continue;
      visit(next);
    }
  }
  return typefaces;
}

// Calls `read` with the parsed XML of `part`, parsing its bytes for the
// moment when it is not held parsed.
template <class Read>
void withXml(Part& part, Read read) {
  if (part.xmlLoaded()) {
    read(part.xml().document_element());
    return;
  }
  pugi::xml_document document;
  // If the bytes do not parse, read is never called and the slide adds no text.
  if (document.load_string(part.bytes().c_str())) read(document.document_element());
}

void addSlideText(PresentationDocument& document, Part& slide, TextByFace& text) {
  // The theme reached through the slide's layout and master supplies the theme fonts that
  // addTextByFace is given.
  const ThemeFonts theme =
      themeFontsOf(document.themeOf(document.masterOf(document.layoutOf(slide))).xml().document_element());
  withXml(slide, [&](const pugi::xml_node& root) { addTextByFace(root, theme, text); });
}

// The font part of face `style` of `entry` in `document`.
Part* facePart(PresentationDocument& document, const pugi::xml_node& entry, std::string_view style) {
  const pugi::xml_node face = childInNamespace(entry, ns::kPresentation, style);
  if (!face) return nullptr;
  const Relationship* rel =
      document.presentationPart().relationships().find(relationshipAttribute(face, "id"));
  return rel && !rel->external && !rel->targetPart.empty() ? document.package().find(rel->targetPart)
                                                           : nullptr;
}

std::string faceName(const std::string& typeface, std::string_view style) {
  return "font " + typeface + " (" + std::string(style) + ")";
}

std::size_t covered(const std::set<char32_t>& needed, const std::set<char32_t>& drawn) {
  std::size_t count = 0;
  for (const char32_t c : needed) count += drawn.count(c);
  return count;
}

// Keeps, of the target's face and the source's subset of it, the one that
// draws more of `needed`; returns what the kept one lacks (nothing when
// neither can be read as a font: the target's stays).
std::optional<std::set<char32_t>> keepTheFuller(PresentationDocument& target, Part& targetFace,
                                                Part& sourceFace, const std::set<char32_t>& needed) {
  const std::string targetBytes = targetFace.bytes();
  const std::string sourceBytes = sourceFace.bytes();
  // Identical bytes leave nothing to choose and nothing missing.
  if (targetBytes == sourceBytes) return std::set<char32_t>{};
  const std::optional<std::set<char32_t>> inTarget = charactersOfFont(targetBytes);
  const std::optional<std::set<char32_t>> inSource = charactersOfFont(sourceBytes);
  if (!inTarget && !inSource) return std::nullopt;
  // The source is taken when the target's face cannot be read, or when the source draws strictly
  // more. For example, with needed {a,b,c}, a target drawing {a,b} and a source drawing {a,b,c}, 3
  // > 2, so the source is taken; a tie keeps the target.
  const bool takeSource = !inTarget || (inSource && covered(needed, *inSource) > covered(needed, *inTarget));
  if (takeSource) {
    targetFace.setBytes(sourceBytes);
    Part* face = &targetFace;
    // The old bytes are captured by value so that a rolled-back join gets the target's own face
    // back.
    target.onRollBack([face, targetBytes] { face->setBytes(targetBytes); });
  }
  // When the source is taken, either the target is unreadable or the source is readable, so the
  // source's set exists; otherwise the target's does.
  const std::set<char32_t>& kept = takeSource ? *inSource : *inTarget;
  std::set<char32_t> missing;
  for (const char32_t c : needed) {
    if (kept.count(c) == 0) missing.insert(c);
  }
  return missing;
}

}  // namespace

void carryEmbeddedFonts(PresentationDocument& target, PresentationDocument& source,
                        const std::vector<Part*>& slides, const std::function<std::string(Part&)>& copyPart) {
  const pugi::xml_node list =
      childInNamespace(source.presentationElement(), ns::kPresentation, "embeddedFontLst");
  // Without an embedded-font list in the source, or without slides, there is nothing to carry.
  if (!list || slides.empty()) return;
  const std::unordered_set<std::string> used = typefacesReached(source, slides);
  // The target's text is collected once, over all its slides, the first time a face is embedded by
  // both decks.
  std::optional<TextByFace> targetText;  // read when a face is embedded by both
  TransferLedger& losses = TransferLedger::of(source);
  bool brought = false;
  for (pugi::xml_node entry : childrenNamed(list, "embeddedFont")) {
    const std::string typeface =
        childInNamespace(entry, ns::kPresentation, "font").attribute("typeface").value();
    // Fonts that no pasted slide reaches are left behind.
    if (used.count(typeface) == 0) continue;
    const pugi::xml_node targetEntry = target.embeddedFontEntry(typeface);
    std::vector<std::pair<std::string, std::string>> added;
    for (const std::string_view style : kStyles) {
      if (!childInNamespace(entry, ns::kPresentation, style)) continue;
      Part* sourceFace = facePart(source, entry, style);
      if (!sourceFace) {
        losses.noteFontLoss(faceName(typeface, style) + ": its font part is missing");
        continue;
      }
      Part* targetFace = targetEntry ? facePart(target, targetEntry, style) : nullptr;
      if (!targetFace) {
        // The source face is copied, and the pair of its style and copyPart's result is added to
        // the target's entry below.
        added.emplace_back(std::string(style), copyPart(*sourceFace));
        continue;
      }
      if (!targetText) {
        targetText.emplace();
        for (const PresentationDocument::SlideEntry& slide : target.slides())
          addSlideText(target, target.package().part(slide.part), *targetText);
      }
      // These are the characters the target's slides set in this typeface and style. If there are
      // none, an empty set is passed, so the target's face is kept unless only the source's can be
      // read.
      const auto needed = targetText->find({typeface, std::string(style)});
      const std::optional<std::set<char32_t>> missing =
          keepTheFuller(target, *targetFace, *sourceFace,
                        needed == targetText->end() ? std::set<char32_t>{} : needed->second);
      // No result means neither subset could be read; an empty set means the kept face draws
      // everything needed and nothing is noted.
      if (!missing) {
        losses.noteFontLoss(faceName(typeface, style) + ": neither embedded subset can be read");
      } else if (!missing->empty()) {
        losses.noteFontLoss(faceName(typeface, style) +
                            ": characters that may be missing: " + utf8Of(*missing));
      }
    }
    if (!added.empty()) {
      target.addEmbeddedFaces(entry, added);
      brought = true;
    }
  }
  if (!brought) return;
  // A flag is written only when the source sets it and the target does not, so a value the target
  // already has is kept.
  for (const char* flag : {"embedTrueTypeFonts", "saveSubsetFonts"}) {
    const pugi::xml_attribute wanted = source.presentationElement().attribute(flag);
    pugi::xml_node root = target.presentationElement();
    if (wanted && !root.attribute(flag)) {
      root.append_attribute(flag) = wanted.value();
      target.presentationPart().markChanged();
    }
  }
}

}  // namespace deckweld::engine

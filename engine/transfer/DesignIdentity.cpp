#include "engine/transfer/DesignIdentity.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/model/PartContent.h"
#include "engine/model/PresentationDocument.h"
#include "engine/package/DerivedMemo.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/ScaledParts.h"
#include "engine/transfer/SlideScaling.h"
#include "engine/transfer/TextDefaults.h"
#include "engine/transfer/ThemeStyles.h"
#include "engine/transfer/TransferLedger.h"

namespace deckweld::engine {

namespace {

constexpr std::string_view kDesignMemo = "design fingerprint";

class Hasher {
 public:
  void add(std::string_view text) {
    for (const char c : text) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 1099511628211ull;
    }
    hash_ ^= 0xff;  // separates consecutive texts
    hash_ *= 1099511628211ull;
  }
  void add(std::uint64_t value) {
    add(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 1469598103934665603ull;
};

class Fingerprinter {
 public:
  explicit Fingerprinter(PresentationDocument& document, const SlideScale* scale = nullptr,
                         pugi::xml_node textDefaults = {})
      : document_(document),
        scale_(scale && !scale->identity() ? scale : nullptr),
        textDefaults_(textDefaults),
        copyKey_(copyKeyOf(scale_, textDefaults)) {}

  // What tells the fingerprints of a design's copy apart from those of the
  // design as it is: the scale it is fitted to and the text defaults written
  // into it (empty for neither).
  static std::string copyKeyOf(const SlideScale* scale, const pugi::xml_node& textDefaults) {
    std::string key;
    if (scale && !scale->identity()) key += "@" + scale->key();
    if (textDefaults) key += "+text " + textDefaultsKey(textDefaults);
    return key;
  }

  // The fingerprint of a part and of what its references reach. The parts are
  // walked depth first with a stack of their own (a chain of references is as
  // long as the package makes it): each is hashed once every part it refers to
  // has been, so that reference() finds their values ready.
  std::uint64_t part(Part& root) {
    auto& cache = TransferLedger::of(document_).fingerprints();
    if (auto found = cache.find(keyOf(root)); found != cache.end()) return found->second;
    if (inProgress_.count(keyOf(root)) != 0) return 0;  // a loop of references counts once
    struct Visit {
      Part* part;
      std::vector<Part*> references;
      std::size_t next = 0;
    };
    std::vector<Visit> stack;
    auto enter = [&](Part& part) {
      inProgress_.insert(keyOf(part));
      stack.push_back({&part, referencedParts(part)});
    };
    enter(root);
    while (!stack.empty()) {
      Visit& top = stack.back();
      if (top.next < top.references.size()) {
        Part& next = *top.references[top.next++];
        const std::string key = keyOf(next);
        if (cache.count(key) == 0 && inProgress_.count(key) == 0) enter(next);
        continue;
      }
      Part& part = *top.part;
      const std::uint64_t value = hashOf(part);
      inProgress_.erase(keyOf(part));
      cache[keyOf(part)] = value;
      stack.pop_back();
    }
    return cache[keyOf(root)];
  }

  std::uint64_t scheme(Part& theme) {
    const std::string key = "scheme:" + partKey(theme.name());
    auto& cache = TransferLedger::of(document_).fingerprints();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    pugi::xml_node elements = childInNamespace(theme.xml().document_element(), ns::kDrawing, "themeElements");
    const std::uint64_t value = element(theme, childInNamespace(elements, ns::kDrawing, "clrScheme"), false);
    cache[key] = value;
    return value;
  }

  // A theme as its copy will read: with a fitted design, its line and effect
  // styles fitted too (on a scratch copy); its colour scheme hashed apart.
  std::uint64_t theme(Part& part) {
    if (!scale_) return element(part, part.xml().document_element(), true);
    pugi::xml_document fitted;
    fitted.append_copy(part.xml().document_element());
    fitThemeStyles(fitted.document_element(), *scale_);
    return element(part, fitted.document_element(), true);
  }

  // Hashes an element and everything in it: names, attributes and text;
  // relationship references by what they point at; no master or layout ids;
  // for a theme, not its colour scheme (hashed apart).
  std::uint64_t element(Part& owner, pugi::xml_node root, bool skipScheme) {
    Hasher hasher;
    if (!root) return hasher.value();
    forEachNode(
        root,
        [&](pugi::xml_node node) {
          if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            hasher.add(std::string_view(node.value()));
            return Walk::Continue;
          }
          if (node.type() != pugi::node_element) return Walk::SkipChildren;
          const std::string_view local = localName(node);
          if (skipScheme && local == "clrScheme" && namespaceOf(node) == ns::kDrawing)
            return Walk::SkipChildren;
          hasher.add(std::string_view(node.name()));
          const bool layoutEntry = local == "sldLayoutId";
          for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
               attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (layoutEntry && name == "id") continue;
            hasher.add(name);
            if (isRelationshipReference(node, attribute)) {
              hasher.add(reference(owner, attribute.value()));
            } else {
              hasher.add(std::string_view(attribute.value()));
            }
          }
          return Walk::Continue;
        },
        [&](pugi::xml_node node) {
          if (node.type() == pugi::node_element) hasher.add(std::string_view("/"));
        });
    return hasher.value();
  }

  std::uint64_t reference(Part& owner, const char* relationshipId) {
    Hasher hasher;
    const Relationship* rel = owner.relationships().find(relationshipId);
    if (!rel) {
      hasher.add(std::string_view(relationshipId));
    } else if (rel->external) {
      hasher.add(std::string_view(rel->target));
    } else if (Part* target = document_.package().find(rel->targetPart)) {
      hasher.add(part(*target));
    } else {
      hasher.add(std::string_view(rel->target));
    }
    return hasher.value();
  }

 private:
  // A master or layout fitted to another slide size is another design than
  // the same part unscaled, so the scale is part of its key.
  std::string keyOf(const Part& part) const { return "part" + copyKey_ + ":" + partKey(part.name()); }

  std::uint64_t hashOf(Part& part) {
    Hasher hasher;
    if (!isParsableXml(part.contentType())) {
      hasher.add(quickContentKey(part));
      return hasher.value();
    }
    if (part.contentType() == contenttype::kTheme) {
      hasher.add(theme(part));
      hasher.add(scheme(part));
      return hasher.value();
    }
    const bool master = part.contentType() == contenttype::kSlideMaster;
    const bool layout = part.contentType() == contenttype::kSlideLayout;
    const bool design = master || layout;
    if ((design && !copyKey_.empty()) || (scale_ && isFittedWithItsSlide(part.contentType()))) {
      // Hashed as its copy will read: the same text defaults and fitting, in
      // that order, on a scratch copy.
      pugi::xml_document fitted;
      fitted.append_copy(part.xml().document_element());
      if (design) {
        writeTextDefaults(textDefaults_, fitted.document_element());
        if (scale_)
          fitDesignPart(fitted.document_element(), *scale_,
                        master ? ScaledPartKind::Master : ScaledPartKind::Layout, document_);
      } else {
        fitWithItsSlide(part.contentType(), fitted.document_element(), *scale_);
      }
      return element(part, fitted.document_element(), false);
    }
    return element(part, part.xml().document_element(), false);
  }

  // The parts the relationship references in a part's XML point at, in
  // document order.
  std::vector<Part*> referencedParts(Part& part) {
    std::vector<Part*> list;
    if (!isParsableXml(part.contentType())) return list;
    forEachElement(part.xml().document_element(), [&](pugi::xml_node node) {
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
           attribute = attribute.next_attribute()) {
        if (!isRelationshipReference(node, attribute)) continue;
        const Relationship* rel = part.relationships().find(attribute.value());
        if (!rel || rel->external) continue;
        if (Part* target = document_.package().find(rel->targetPart)) list.push_back(target);
      }
    });
    return list;
  }

  PresentationDocument& document_;
  const SlideScale* scale_ = nullptr;
  pugi::xml_node textDefaults_;
  std::string copyKey_;
  std::unordered_set<std::string> inProgress_;
};

}  // namespace

std::uint64_t designFingerprint(PresentationDocument& document, Part& master,
                                std::optional<std::uint64_t> schemeOverride, const SlideScale* scale,
                                pugi::xml_node textDefaults) {
  if (scale && scale->identity()) scale = nullptr;
  auto& fingerprints = TransferLedger::of(document).fingerprints();
  const std::string copyKey = Fingerprinter::copyKeyOf(scale, textDefaults);
  const std::string key = "design" + copyKey + ":" + partKey(master.name());
  if (!schemeOverride) {
    if (auto found = fingerprints.find(key); found != fingerprints.end()) return found->second;
  }
  if (!schemeOverride && copyKey.empty()) {
    // A design met before in this process, in a package that holds it as
    // it was then (the join's output, opened again for every input).
    if (const std::optional<std::uint64_t> known = memo::find(kDesignMemo, master)) {
      fingerprints[key] = *known;
      return *known;
    }
  }
  Fingerprinter fingerprinter(document, scale, textDefaults);
  Part& theme = document.themeOf(master);
  Hasher hasher;
  hasher.add(fingerprinter.part(master));  // its layouts come in through sldLayoutIdLst
  hasher.add(fingerprinter.theme(theme));
  hasher.add(schemeOverride ? *schemeOverride : fingerprinter.scheme(theme));
  if (!schemeOverride) {
    fingerprints[key] = hasher.value();
    if (copyKey.empty()) memo::remember(kDesignMemo, master, hasher.value());
  }
  return hasher.value();
}

std::uint64_t schemeFingerprint(PresentationDocument& document, Part& theme) {
  return Fingerprinter(document).scheme(theme);
}

}  // namespace deckweld::engine

/*
 * Computes 64-bit fingerprints of a slide master's design, so that designs can be compared by
 * content rather than by part names or relationship ids. A design is its master (its layouts come
 * in through the master's references), its theme without the colour scheme, and the colour scheme
 * or an override for it. A Fingerprinter walks each part's XML with an explicit stack. It replaces
 * every relationship reference by a hash of what it points at, and caches part and scheme values
 * in the document's fingerprints() map. When a non-identity SlideScale applies, masters and
 * layouts are hashed as their scaled copies, and the cache keys carry the scale's key.
 * designFingerprint also remembers unscaled results in a process-wide memo keyed by the master
 * part.
 */
#include "engine/model/DesignIdentity.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/model/DerivedMemo.h"
#include "engine/model/PresentationDocument.h"
#include "engine/model/SlideScaling.h"
#include "engine/model/XmlTools.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {

// The memo name under which unscaled design fingerprints are kept across packages opened in this
// process.
constexpr std::string_view kDesignMemo = "design fingerprint";

// A byte-wise xor-then-multiply hash. Each add ends with one extra separator step, so adding "ab"
// then "c" gives a different value from adding "a" then "bc".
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
  // A number is hashed as its raw in-memory bytes through the text overload, separator step
  // included.
  void add(std::uint64_t value) { add(std::string_view(reinterpret_cast<const char*>(&value), sizeof value)); }
  std::uint64_t value() const { return hash_; }

 private:
  // The starting value; an element hash of a null node returns exactly this.
  std::uint64_t hash_ = 1469598103934665603ull;
};

// Made for one fingerprint request. inProgress_ holds the keys of parts currently being hashed, so
// a cycle of relationships ends instead of recursing forever.
class Fingerprinter {
 public:
  // An identity scale is dropped to null, so identity-scaled and unscaled requests share the
  // "part:" keys and their cached values.
  explicit Fingerprinter(PresentationDocument& document, const SlideScale* scale = nullptr)
      : document_(document), scale_(scale && !scale->identity() ? scale : nullptr) {}

  // Returns the cached value when there is one. Otherwise it hashes by kind: non-XML parts by size
  // and CRC, themes by content and scheme, and scaled masters or layouts on a scaled copy. Every
  // other XML part is hashed as its element tree.
  std::uint64_t part(Part& part) {
    const bool scaled = scale_ && (part.contentType() == contenttype::kSlideMaster ||
                                   part.contentType() == contenttype::kSlideLayout);
    // The key is "part@" + scale key + ":" when scaled and "part:" otherwise, followed by partKey
    // of the name, so scaled and unscaled hashes of one part never share an entry.
    const std::string key = (scale_ ? "part@" + scale_->key() + ":" : std::string("part:")) + partKey(part.name());
    auto& cache = document_.fingerprints();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    // The 0 returned here is not cached. Only the outer call that entered the loop stores its
    // result.
    if (!inProgress_.insert(key).second) return 0;  // a loop of references counts once
    std::uint64_t value = 0;
    // Binary parts such as media are keyed by quickContentKey, so a stored, unchanged part is not
    // inflated.
    if (!isParsableXml(part.contentType())) {
      Hasher hasher;
      hasher.add(quickContentKey(part));
      value = hasher.value();
    } else if (part.contentType() == contenttype::kTheme) {
      Hasher hasher;
      hasher.add(element(part, part.xml().document_element(), true));
      hasher.add(scheme(part));
      value = hasher.value();
    } else if (scaled) {
      // Hashed as its fitted copy will read: the same scaling, on a scratch copy.
      pugi::xml_document fitted;
      // The copy goes into a scratch document, so scaling never touches the part's own XML.
      fitted.append_copy(part.xml().document_element());
      scalePart(fitted.document_element(), *scale_,
                part.contentType() == contenttype::kSlideMaster ? ScaledPartKind::Master : ScaledPartKind::Layout);
      // Relationship ids in the copy are resolved against the original part's relationships, since
      // the copy keeps the same attribute values.
      value = element(part, fitted.document_element(), false);
    } else {
      value = element(part, part.xml().document_element(), false);
    }
    inProgress_.erase(key);
    cache[key] = value;
    return value;
  }

  // Hashes a:themeElements/a:clrScheme of the theme. It is cached under "scheme:" + partKey with
  // no scale in the key, because scaling does not change a colour scheme. A theme without a scheme
  // yields the hasher's starting value.
  std::uint64_t scheme(Part& theme) {
    const std::string key = "scheme:" + partKey(theme.name());
    auto& cache = document_.fingerprints();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    pugi::xml_node elements = childNamed(theme.xml().document_element(), ns::kDrawing, "themeElements");
    const std::uint64_t value = element(theme, childNamed(elements, ns::kDrawing, "clrScheme"), false);
    cache[key] = value;
    return value;
  }

  // Hashes an element and everything in it: names, attributes and text;
  // relationship references by what they point at; no master or layout ids;
  // for a theme, not its colour scheme (hashed apart).
  std::uint64_t element(Part& owner, pugi::xml_node root, bool skipScheme) {
    // Nodes are taken depth-first. A closing marker is pushed before an element's children, so "/"
    // is hashed after them, and <a><b/></a> hashes differently from <a/><b/>.
    Hasher hasher;
    if (!root) return hasher.value();
    std::vector<std::pair<pugi::xml_node, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [node, closing] = stack.back();
      stack.pop_back();
      if (closing) {
        hasher.add(std::string_view("/"));
        continue;
      }
      // Text and CDATA count by their value. Comments and other node kinds are skipped by the next
      // check.
      if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        hasher.add(std::string_view(node.value()));
        continue;
      }
      if (node.type() != pugi::node_element) continue;
      const std::string_view local = localName(node);
      // A skipped clrScheme gets no closing marker either; its whole subtree leaves no trace.
      if (skipScheme && local == "clrScheme" && namespaceOf(node) == ns::kDrawing) continue;
      hasher.add(std::string_view(node.name()));
      // Layout ids are left out because addMaster renumbers them, and a copied master would
      // otherwise differ from its source.
      const bool layoutEntry = local == "sldLayoutId";
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if (layoutEntry && name == "id") continue;
        hasher.add(name);
        const std::string_view prefix = prefixOf(name);
        // An attribute whose prefix resolves to the relationships namespace is hashed by its
        // target. The same image under rId2 and rId7 then gives equal hashes. xmlns declarations
        // stay plain text.
        if (!prefix.empty() && prefix != "xmlns" && namespaceForPrefix(node, prefix) == ns::kRelationships) {
          hasher.add(reference(owner, attribute.value()));
        } else {
          hasher.add(std::string_view(attribute.value()));
        }
      }
      // Children are pushed in reverse so that they pop in document order.
      stack.push_back({node, true});
      std::vector<pugi::xml_node> children;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) children.push_back(child);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, false});
    }
    return hasher.value();
  }

  // An id with no relationship is hashed as its own text. An external target is hashed by its
  // address, and an internal one by its part fingerprint (recursively). An internal target whose
  // part is missing is hashed by its target text.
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
  // The document supplies both the fingerprint cache and the package used to resolve targets.
  PresentationDocument& document_;
  // Null when there is no scale or the scale is the identity.
  const SlideScale* scale_ = nullptr;
  std::unordered_set<std::string> inProgress_;
};

}  // namespace

// With a schemeOverride, the key cannot tell one override from another. Such results are therefore
// never read from, or written to, the document cache or the memo.
std::uint64_t designFingerprint(PresentationDocument& document, Part& master,
                                std::optional<std::uint64_t> schemeOverride, const SlideScale* scale) {
  if (scale && scale->identity()) scale = nullptr;
  const std::string key = (scale ? "design@" + scale->key() + ":" : std::string("design:")) + partKey(master.name());
  // A scaled result is cached only per document, never in the memo, which holds unscaled values
  // alone.
  if (scale && !schemeOverride) {
    if (auto found = document.fingerprints().find(key); found != document.fingerprints().end()) return found->second;
  }
  if (!schemeOverride && !scale) {
    if (auto found = document.fingerprints().find(key); found != document.fingerprints().end()) return found->second;
    // A design met before in this process, in a package that holds it as
    // it was then (the join's output, opened again for every input).
    if (const std::optional<std::uint64_t> known = memo::find(kDesignMemo, master)) {
      // Copied into the document cache, so later calls on this document skip the memo lookup.
      document.fingerprints()[key] = *known;
      return *known;
    }
  }
  Fingerprinter fingerprinter(document, scale);
  Part& theme = document.themeOf(master);
  Hasher hasher;
  hasher.add(fingerprinter.part(master));  // its layouts come in through sldLayoutIdLst
  // The theme's content without its scheme, hashed here through element() rather than part(), so
  // the scheme can be swapped in the next step.
  hasher.add(fingerprinter.element(theme, theme.xml().document_element(), true));
  hasher.add(schemeOverride ? *schemeOverride : fingerprinter.scheme(theme));
  if (!schemeOverride) {
    document.fingerprints()[key] = hasher.value();
    if (!scale) memo::remember(kDesignMemo, master, hasher.value());
  }
  return hasher.value();
}

// Unscaled, sharing the document's "scheme:" cache with designFingerprint.
std::uint64_t schemeFingerprint(PresentationDocument& document, Part& theme) {
  return Fingerprinter(document).scheme(theme);
}

}  // namespace deckweld::engine

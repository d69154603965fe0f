/*
 * Wraps pugixml for package parts. parseXml keeps whitespace text and doctype nodes while loading.
 * It refuses a document type declaration, a document without a root element and nesting past
 * kMaxXmlDepth, then strips the top-level declaration and whitespace. serializeXml writes the tree
 * back unindented behind its own declaration. pugixml keeps no namespace information, so the name
 * helpers split qualified names at the first colon and resolve prefixes by walking up through
 * xmlns attributes. The Strict-to-transitional translation rewrites declarations and purl URIs in
 * place through the same element walk.
 */
#include "engine/package/Xml.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

namespace {

// Collects pugixml's output by appending each chunk to the string it refers to, which must outlive
// the writer.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// How deep the nodes below `root` reach, counted no further than one level
// past kMaxXmlDepth.
std::size_t depthOf(const pugi::xml_node& root) {
  std::size_t deepest = 0;
  std::size_t depth = 0;
  forEachNode(
      root,
      [&](pugi::xml_node node) {
        // The starting node counts as depth 0; for a document, its root element is depth 1 and
        // that element's text is depth 2.
        if (node == root) return Walk::Continue;
        ++depth;
        if (depth > deepest) deepest = depth;
        // Stopping once past the limit bounds the walk; the result is then kMaxXmlDepth + 1, which
        // is enough for the caller to refuse.
        return depth > kMaxXmlDepth ? Walk::Stop : Walk::Continue;
      },
      [&](pugi::xml_node node) {
        // The root was never counted, so leaving it must not lower the depth.
        if (node != root) --depth;
      });
  return deepest;
}

}  // namespace

void parseXml(pugi::xml_document& document, std::string_view bytes) {
  // Declared types would come before the root element; look for one there and
  // refuse it before pugixml sees the text.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
  // parse_ws_pcdata keeps whitespace-only text so it is written back as it was; parse_doctype
  // makes a DOCTYPE into a node that the loop below can find, rather than one pugixml skips.
  const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), options);
  if (!result) throw std::runtime_error(std::string("not well-formed XML (") + result.description() + ")");
  // Only top-level children are searched, as a document type declaration can stand only before the
  // root element.
  for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_doctype) throw std::runtime_error("XML with a document type declaration");
  }
  if (!document.document_element()) throw std::runtime_error("XML without a root element");
  // A part with 600 nested elements gives 513 here and is refused.
  if (depthOf(document) > kMaxXmlDepth) throw std::runtime_error("XML nested too deeply");
  // Whitespace between the declaration and the root element is dropped; the
  // serialiser writes its own declaration.
  for (pugi::xml_node child = document.first_child(); child;) {
    // The next sibling is taken before the removal, since a removed node's links are gone.
    pugi::xml_node next = child.next_sibling();
    // Comments and processing instructions at the top level stay; only the declaration and the
    // whitespace text between top-level nodes go.
    if (child.type() == pugi::node_declaration || child.type() == pugi::node_pcdata)
      document.remove_child(child);
    child = next;
  }
}

std::string serializeXml(const pugi::xml_document& document) {
  // The declaration is written first and pugixml's output is appended after it;
  // format_no_declaration keeps pugixml from writing a second one.
  std::string out(kXmlDeclaration);
  StringWriter writer(out);
  document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out;
}

void appendXmlAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  // Plain runs are appended whole; only the characters the serialiser escapes
  // are written one by one.
  std::size_t plain = 0;
  // Bytes of 128 and above pass through, so UTF-8 sequences are copied unchanged; '>' and the
  // apostrophe are left as they are inside double quotes.
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto u = static_cast<unsigned char>(value[i]);
    if (u >= 32 && u != '&' && u != '<' && u != '"') continue;
    // The plain run before this character is appended, and plain moves past it.
    out.append(value.data() + plain, i - plain);
    plain = i + 1;
    if (u == '&') {
      out += "&amp;";
    } else if (u == '<') {
      out += "&lt;";
    } else if (u == '"') {
      out += "&quot;";
    } else {
      // A control character becomes a two-digit decimal reference: tab (9) gives &#09; and line
      // feed (10) gives &#10;.
      const char escaped[] = {'&', '#', static_cast<char>('0' + u / 10), static_cast<char>('0' + u % 10),
                              ';'};
      out.append(escaped, sizeof escaped);
    }
  }
  // The plain run after the last escaped character is appended; an empty value yields name="".
  out.append(value.data() + plain, value.size() - plain);
  out += '"';
}

std::string_view prefixOf(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  // Only the first colon splits, so "a:b:c" has the prefix "a".
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::string_view localName(const pugi::xml_node& element) {
  std::string_view name = element.name();
  const std::size_t colon = name.find(':');
  // As in prefixOf, the split is at the first colon: "a:b:c" gives "b:c".
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view localName(const pugi::xml_attribute& attribute) {
  std::string_view name = attribute.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string qualified(const std::string& prefix, std::string_view local) {
  return prefix.empty() ? std::string(local) : prefix + ":" + std::string(local);
}

std::string namespaceForPrefix(const pugi::xml_node& element, std::string_view prefix) {
  // The default namespace is declared by a bare xmlns attribute, a prefix p by xmlns:p.
  std::string attributeName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  // The walk stops at the document node; the nearest declaration wins, and an ancestor's
  // declaration is found when the element itself declares nothing.
  for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
    if (pugi::xml_attribute declared = node.attribute(attributeName.c_str())) return declared.value();
  }
  // The xml prefix is bound by the XML specification without any declaration, so it resolves even
  // when no xmlns:xml is present.
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  // An unbound prefix and an undeclared default namespace both give the empty string.
  return "";
}

std::string namespaceOf(const pugi::xml_node& element) {
  return namespaceForPrefix(element, prefixOf(element.name()));
}

pugi::xml_node rootElement(const pugi::xml_node& node) {
  // Any node other than a document, even a text node, is returned as it is.
  if (node.type() != pugi::node_document) return node;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) return child;
  }
  return {};
}

pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && localName(child) == local) return child;
  }
  return {};
}

pugi::xml_node childInNamespace(const pugi::xml_node& parent, std::string_view ns, std::string_view local) {
  std::string cachedPrefix;
  bool cachedMatch = false;
  bool cached = false;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || localName(child) != local) continue;
    const std::string prefix(prefixOf(child.name()));
    // Resolving a prefix walks the ancestors, so the answer for the last prefix seen is reused
    // while consecutive matching children share it; a new prefix is resolved afresh.
    if (!cached || prefix != cachedPrefix) {
      cachedPrefix = prefix;
      cachedMatch = namespaceForPrefix(child, prefix) == ns;
      cached = true;
    }
    if (cachedMatch) return child;
  }
  return {};
}

std::vector<pugi::xml_node> childrenNamed(const pugi::xml_node& parent, std::string_view local) {
  std::vector<pugi::xml_node> list;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && localName(child) == local) list.push_back(child);
  }
  return list;
}

pugi::xml_attribute attributeNamed(const pugi::xml_node& element, std::string_view local) {
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    std::string_view name = attribute.name();
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
      // xmlns:foo declarations are skipped, so a declaration whose prefix equals the wanted local
      // name is never returned.
      if (name.substr(0, colon) == "xmlns") continue;
      name = name.substr(colon + 1);
    }
    if (name == local) return attribute;
  }
  return {};
}

bool isRelationshipReference(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::string_view prefix = prefixOf(attribute.name());
  // An unprefixed attribute is in no namespace whatever the default is, and xmlns:... attributes
  // declare prefixes, so both are ruled out before a prefix is resolved.
  return !prefix.empty() && prefix != "xmlns" && namespaceForPrefix(element, prefix) == ns::kRelationships;
}

std::string relationshipAttribute(const pugi::xml_node& element, std::string_view local) {
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    if (localName(attribute) == local && isRelationshipReference(element, attribute))
      return attribute.value();
  }
  return "";
}

std::string relationshipPrefix(pugi::xml_node element) {
  // The relationships namespace is looked for and declared only on the document's root element, so
  // a binding made deeper in the tree is not reused.
  pugi::xml_node root = element.root().first_child();
  while (root && root.type() != pugi::node_element) root = root.next_sibling();
  for (pugi::xml_attribute attribute = root.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const std::string_view name = attribute.name();
    // 6 is the length of "xmlns:"; the first declaration bound to the relationships URI gives its
    // prefix.
    if (name.substr(0, 6) == "xmlns:" && std::strcmp(attribute.value(), ns::kRelationships) == 0) {
      return std::string(name.substr(6));
    }
  }
  // When none binds it, "r" is tried, then "rr", "rrr" and so on until one is free, so an existing
  // binding of another URI is never overwritten.
  std::string prefix = "r";
  while (root.attribute(("xmlns:" + prefix).c_str())) prefix += "r";
  // The declaration is added to the tree, so serialisation carries it and later calls find and
  // return the same prefix.
  root.append_attribute(("xmlns:" + prefix).c_str()) = ns::kRelationships;
  return prefix;
}

std::string transitionalUri(std::string_view uri) {
  // Exact names are tried first because the prefix rules below would map them differently: by the
  // officeDocument/ prefix, the Strict extendedProperties URI would become
  // .../2006/extendedProperties instead of .../2006/extended-properties.
  static const std::pair<const char*, const char*> kExact[] = {
      {"http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"},
      {"http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties"},
      {"http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
       "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
      {"http://purl.oclc.org/ooxml/officeDocument/customProperties",
       "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
  };
  for (const auto& [strict, transitional] : kExact) {
    if (uri == strict) return transitional;
  }
  static const std::pair<const char*, const char*> kPrefixes[] = {
      {"http://purl.oclc.org/ooxml/officeDocument/relationships",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"http://purl.oclc.org/ooxml/officeDocument/",
       "http://schemas.openxmlformats.org/officeDocument/2006/"},
      {"http://purl.oclc.org/ooxml/drawingml/", "http://schemas.openxmlformats.org/drawingml/2006/"},
      {"http://purl.oclc.org/ooxml/presentationml/",
       "http://schemas.openxmlformats.org/presentationml/2006/"},
      {"http://purl.oclc.org/ooxml/spreadsheetml/", "http://schemas.openxmlformats.org/spreadsheetml/2006/"},
      {"http://purl.oclc.org/ooxml/wordprocessingml/",
       "http://schemas.openxmlformats.org/wordprocessingml/2006/"},
      {"http://purl.oclc.org/ooxml/schemaLibrary/", "http://schemas.openxmlformats.org/schemaLibrary/2006/"},
  };
  for (const auto& [strict, transitional] : kPrefixes) {
    const std::string_view prefix(strict);
    if (uri.substr(0, prefix.size()) == prefix) return transitional + std::string(uri.substr(prefix.size()));
  }
  // Anything else, a transitional URI included, comes back unchanged, so applying the function
  // twice changes nothing more.
  return std::string(uri);
}

bool translateStrictNamespaces(pugi::xml_document& document) {
  bool changed = false;
  // Only elements are visited, from the root element down.
  forEachElement(document.document_element(), [&](pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view name = attribute.name();
      // Namespace declarations, and values that name a vocabulary
      // (a:graphicData/@uri, mc:Choice/@Requires aside, which holds prefixes).
      if (name == "xmlns" || name.substr(0, 6) == "xmlns:" ||
          std::string_view(attribute.value()).substr(0, 27) == "http://purl.oclc.org/ooxml/") {
        const std::string translated = transitionalUri(attribute.value());
        // Values are compared before writing, so changed is true only when some text actually
        // differs.
        if (translated != attribute.value()) {
          attribute.set_value(translated.c_str());
          changed = true;
        }
      }
    }
    // The presentation of a Strict package says so; the transitional one does not.
    if (localName(node) == "presentation" && node.attribute("conformance")) {
      node.remove_attribute("conformance");
      changed = true;
    }
  });
  return changed;
}

}  // namespace deckweld::engine

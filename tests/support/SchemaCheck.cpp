/*
 * Validates each XML part of a package against the Office Open XML and packaging schemas with
 * libxml2, after resolving markup compatibility with pugixml the way a reader that knows only
 * these schemas would. schemaErrors reads the package through readPackage, keeps parts ending in
 * .xml or .rels, and hands each one to a single Validator whose compiled schema is built on first
 * use and shared by every call behind one mutex. The Validator drops ignorable markup it does not
 * understand, replaces each AlternateContent by its chosen branch, then reserializes and
 * validates. newSchemaErrors compares messages with digits collapsed, so faults the inputs already
 * carry are not reported again.
 */
#include "tests/support/SchemaCheck.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "tests/support/PackageCheck.h"

namespace deckweld::testsupport {

namespace {

namespace fs = std::filesystem;

// The folder comes from the DECKWELD_SCHEMA_DIR macro, so it is fixed when the tests are built.
fs::path schemaDir() { return fs::path(DECKWELD_SCHEMA_DIR); }

// The schemas, by the file that declares each namespace; the wrapper imports
// them all, the Dublin Core stand-ins before the core properties that name them.
constexpr const char* kSchemaFiles[][2] = {
    {"http://purl.org/dc/elements/1.1/", "stand-ins/dc.xsd"},
    {"http://purl.org/dc/terms/", "stand-ins/dcterms.xsd"},
    {"http://schemas.openxmlformats.org/presentationml/2006/main", "ISO-IEC29500-4_2016/pml.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "ISO-IEC29500-4_2016/dml-main.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "ISO-IEC29500-4_2016/dml-chart.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing",
     "ISO-IEC29500-4_2016/dml-chartDrawing.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", "ISO-IEC29500-4_2016/dml-diagram.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas",
     "ISO-IEC29500-4_2016/dml-lockedCanvas.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "ISO-IEC29500-4_2016/dml-picture.xsd"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
     "ISO-IEC29500-4_2016/shared-documentPropertiesExtended.xsd"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties",
     "ISO-IEC29500-4_2016/shared-documentPropertiesCustom.xsd"},
    {"http://schemas.openxmlformats.org/package/2006/content-types",
     "ecma/fouth-edition/opc-contentTypes.xsd"},
    {"http://schemas.openxmlformats.org/package/2006/relationships",
     "ecma/fouth-edition/opc-relationships.xsd"},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
     "ecma/fouth-edition/opc-coreProperties.xsd"},
};

// Attributes in this namespace, mc:Ignorable among them, are always stripped, and its
// AlternateContent elements are resolved.
constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Namespaces a consumer of these schemas understands: those with a schema,
// and those the schemas reach through imports.
const std::unordered_set<std::string>& understood() {
  // Built once on first use; the extra entries are namespaces that the listed schemas import, so
  // markup in them is kept even when it is declared ignorable.
  static const std::unordered_set<std::string> known = [] {
    std::unordered_set<std::string> set;
    for (const auto& entry : kSchemaFiles) set.insert(entry[0]);
    set.insert("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    set.insert("http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes");
    set.insert("http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
    set.insert("http://www.w3.org/XML/1998/namespace");
    set.insert("http://www.w3.org/2001/XMLSchema-instance");
    set.insert("http://purl.org/dc/dcmitype/");
    return set;
  }();
  return known;
}

// The text before the first colon, or empty for an unprefixed name: "p:sld" gives "p", "sld" gives
// "".
std::string_view prefixOf(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Walks up to the nearest xmlns (empty prefix) or xmlns:prefix declaration. Only "xml" has a
// built-in answer; any other undeclared prefix gives "", which is never understood.
std::string uriOf(pugi::xml_node node, std::string_view prefix) {
  const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute found = node.attribute(attribute.c_str())) return found.value();
  }
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  return {};
}

// An empty or missing Requires list gives true, so such a Choice is always taken.
bool knowsAll(pugi::xml_node node, const char* prefixes) {
  std::istringstream list(prefixes);
  std::string prefix;
  while (list >> prefix) {
    if (understood().count(uriOf(node, prefix)) == 0) return false;
  }
  return true;
}

// Applies markup compatibility to `element` and everything below it.
void applyCompatibility(pugi::xml_node element, std::unordered_set<std::string> ignorable) {
  // ignorable is a copy, so prefixes declared here reach only this element and its descendants,
  // never its siblings.
  if (pugi::xml_attribute declared = element.attribute("mc:Ignorable")) {
    std::istringstream list(declared.value());
    std::string prefix;
    while (list >> prefix) ignorable.insert(uriOf(element, prefix));
  }
  // next is taken first so that removing the current attribute does not end the walk; namespace
  // declarations are never removed, so prefixes stay resolvable.
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;) {
    pugi::xml_attribute next = attribute.next_attribute();
    const std::string_view name = attribute.name();
    const std::string_view prefix = prefixOf(name);
    if (!prefix.empty() && prefix != "xmlns" && name.rfind("xmlns", 0) != 0) {
      const std::string uri = uriOf(element, prefix);
      if (uri == kMarkupCompatibility || (ignorable.count(uri) != 0 && understood().count(uri) == 0)) {
        element.remove_attribute(attribute);
      }
    }
    attribute = next;
  }
  // Only element children are examined; as with attributes, next is captured before the child may
  // be removed.
  for (pugi::xml_node child = element.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (child.type() != pugi::node_element) {
      child = next;
      continue;
    }
    const std::string uri = uriOf(child, prefixOf(child.name()));
    const std::string_view name = child.name();
    const std::string_view local =
        name.substr(name.find(':') == std::string_view::npos ? 0 : name.find(':') + 1);
    // The block gives way to the first branch, in document order, that is either a Choice whose
    // Requires namespaces are all understood or a Fallback; with neither, the block simply
    // disappears.
    if (uri == kMarkupCompatibility && local == "AlternateContent") {
      pugi::xml_node chosen;
      for (pugi::xml_node branch = child.first_child(); branch && !chosen; branch = branch.next_sibling()) {
        const std::string_view branchName = branch.name();
        if (branchName.size() >= 6 && branchName.substr(branchName.size() - 6) == "Choice") {
          if (knowsAll(branch, branch.attribute("Requires").value())) chosen = branch;
        } else if (branchName.size() >= 8 && branchName.substr(branchName.size() - 8) == "Fallback") {
          chosen = branch;
        }
      }
      if (chosen) {
        for (pugi::xml_node inner = chosen.first_child(); inner; inner = inner.next_sibling()) {
          // Copies go in before the block, keeping their order, and the block is removed
          // afterwards.
          pugi::xml_node copy = element.insert_copy_before(inner, child);
          if (copy.type() == pugi::node_element) {
            // Declarations of the branch and its block stay in force.
            for (pugi::xml_node scope : {chosen, child}) {
              for (pugi::xml_attribute attribute = scope.first_attribute(); attribute;
                   attribute = attribute.next_attribute()) {
                const std::string_view attributeName = attribute.name();
                // A declaration the copy already carries wins, and the branch is read before the
                // block, so for a prefix declared on both the branch's binding is used.
                if (attributeName.rfind("xmlns", 0) == 0 && !copy.attribute(attribute.name())) {
                  copy.append_attribute(attribute.name()) = attribute.value();
                }
              }
            }
            // The copies lie before the block while next already points past it, so the outer loop
            // never reaches them; they are processed here with this element's ignorable set.
            applyCompatibility(copy, ignorable);
          }
        }
      }
      element.remove_child(child);
    } else if (ignorable.count(uri) != 0 && understood().count(uri) == 0) {
      element.remove_child(child);
    } else {
      applyCompatibility(child, ignorable);
    }
    child = next;
  }
}

class Validator {
 public:
  // One in-memory wrapper imports every listed file by absolute path, so libxml2 compiles a single
  // schema covering all the namespaces. Parser errors are silenced, and a failed compile leaves
  // schema_ null and ready() false.
  Validator() {
    std::string wrapper =
        "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "targetNamespace=\"urn:deckweld:tests:all\">";
    for (const auto& entry : kSchemaFiles) {
      wrapper += std::string("<xsd:import namespace=\"") + entry[0] + "\" schemaLocation=\"" +
                 (schemaDir() / entry[1]).string() + "\"/>";
    }
    wrapper += "</xsd:schema>";
    xmlSchemaParserCtxtPtr parser =
        xmlSchemaNewMemParserCtxt(wrapper.data(), static_cast<int>(wrapper.size()));
    xmlSchemaSetParserStructuredErrors(
        parser, [](void*, xmlErrorPtr) {}, nullptr);
    schema_ = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
  }
  ~Validator() {
    if (schema_) xmlSchemaFree(schema_);
  }
  Validator(const Validator&) = delete;
  Validator& operator=(const Validator&) = delete;

  bool ready() const { return schema_ != nullptr; }

  // The errors of one part's XML; nothing for a root outside the schemas.
  std::vector<std::string> errors(const std::string& xml) {
    // pugixml lets compatibility be applied by editing the tree; text it cannot parse yields no
    // errors at all.
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration))
      return {};
    pugi::xml_node root = document.document_element();
    const std::string rootUri = uriOf(root, prefixOf(root.name()));
    bool known = false;
    // Only namespaces with their own schema file count here, not those reached only through
    // imports.
    for (const auto& entry : kSchemaFiles) known = known || rootUri == entry[0];
    if (!known) return {};
    applyCompatibility(root, {});
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    const std::string prepared = text.str();

    std::vector<std::string> found;
    // XML_PARSE_NONET keeps libxml2 off the network; the other two flags keep its parse messages
    // off the console.
    xmlDocPtr parsed = xmlReadMemory(prepared.data(), static_cast<int>(prepared.size()), "part.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed) return {"not well-formed after markup compatibility"};
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema_);
    // Each message lands in found through the sink pointer, with trailing newlines and spaces
    // trimmed; validation finishes before found goes out of scope.
    xmlSchemaSetValidStructuredErrors(
        context,
        [](void* sink, xmlErrorPtr error) {
          std::string message = error && error->message ? error->message : "unknown error";
          while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
          static_cast<std::vector<std::string>*>(sink)->push_back(message);
        },
        &found);
    xmlSchemaValidateDoc(context, parsed);
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(parsed);
    return found;
  }

 private:
  xmlSchemaPtr schema_ = nullptr;
};

Validator& validator() {
  // Built on the first call, so the schemas are compiled once per test process.
  static Validator instance;
  return instance;
}

std::string withoutNumbers(const std::string& text) {
  // Each run of digits becomes "#": "ppt/slides/slide12.xml: ... 3" becomes
  // "ppt/slides/slide#.xml: ... #", so a renumbered copied part matches its input's message.
  static const std::regex digits("[0-9]+");
  return std::regex_replace(text, digits, "#");
}

}  // namespace

bool haveSchemas() {
  // The files are checked first, so without them the Validator is never built.
  return fs::exists(schemaDir() / "ISO-IEC29500-4_2016" / "pml.xsd") && validator().ready();
}

std::vector<std::string> schemaErrors(const std::string& package) {
  // One lock for all callers, since the shared Validator has no guard of its own.
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  std::vector<std::string> errors;
  if (!haveSchemas()) return errors;
  for (const PackageEntry& entry : readPackage(package)) {
    const bool xml = entry.name.size() > 4 && (entry.name.compare(entry.name.size() - 4, 4, ".xml") == 0 ||
                                               entry.name.compare(entry.name.size() - 5, 5, ".rels") == 0);
    if (!xml) continue;
    for (const std::string& message : validator().errors(entry.content))
      errors.push_back(entry.name + ": " + message);
  }
  return errors;
}

// A message is new only if no input has it under any numbering; the output's messages are reported
// with their numbers.
std::vector<std::string> newSchemaErrors(const std::string& output, const std::vector<std::string>& inputs) {
  std::set<std::string> known;
  for (const std::string& input : inputs) {
    for (const std::string& error : schemaErrors(input)) known.insert(withoutNumbers(error));
  }
  std::vector<std::string> added;
  for (const std::string& error : schemaErrors(output)) {
    if (known.count(withoutNumbers(error)) == 0) added.push_back(error);
  }
  return added;
}

}  // namespace deckweld::testsupport

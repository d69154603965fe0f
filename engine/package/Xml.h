// Reading and writing the XML of package parts. Parsing refuses a document
// type declaration (so no entity can be declared, let alone an external one)
// and nesting deeper than any presentation needs; whitespace text is kept, so a
// part written back says what it said.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace deckweld::engine {

constexpr std::size_t kMaxXmlDepth = 512;

// Parses `bytes` into `document`; throws std::runtime_error saying what is
// wrong (not well-formed, a document type declaration, too deep).
void parseXml(pugi::xml_document& document, std::string_view bytes);

// The document as bytes: the standard declaration, then the elements as they
// are, without added indentation.
std::string serializeXml(const pugi::xml_document& document);

// The declaration serializeXml() begins a document with.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Appends ` name="value"` to XML text being written directly, escaped as
// serializeXml() escapes an attribute, for parts written without a document
// (relationships, content types).
void appendXmlAttribute(std::string& out, std::string_view name, std::string_view value);

// --- Names -----------------------------------------------------------------
// Transitional and Strict packages, and the applications writing them, bind
// the same vocabularies to different prefixes, so most lookups go by local
// name; childInNamespace() is for the few places where the namespace itself
// decides.

// The name without its prefix ("a:solidFill" -> "solidFill").
std::string_view localName(const pugi::xml_node& element);
std::string_view localName(const pugi::xml_attribute& attribute);
// The prefix of a qualified name ("" when it has none).
std::string_view prefixOf(std::string_view qualifiedName);
// `prefix:local`, or `local` alone when the prefix is empty.
std::string qualified(const std::string& prefix, std::string_view local);

// The element's namespace URI, resolved through the xmlns declarations in
// scope.
std::string namespaceOf(const pugi::xml_node& element);
// The namespace URI bound to `prefix` where `element` stands ("" = default).
std::string namespaceForPrefix(const pugi::xml_node& element, std::string_view prefix);

// --- Lookups ---------------------------------------------------------------

// The root element when `node` is a document, otherwise `node` itself.
pugi::xml_node rootElement(const pugi::xml_node& node);
// The first child element with the local name, whatever its prefix; or an
// empty handle.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local);
// The first child element with the local name in the namespace `ns`; one of
// another vocabulary with the same local name is passed over.
pugi::xml_node childInNamespace(const pugi::xml_node& parent, std::string_view ns, std::string_view local);
// Every child element with the local name (any prefix), in document order.
std::vector<pugi::xml_node> childrenNamed(const pugi::xml_node& parent, std::string_view local);
// The first attribute with the local name ("r:embed" by "embed"); namespace
// declarations are never matched.
pugi::xml_attribute attributeNamed(const pugi::xml_node& element, std::string_view local);

// --- Relationship references -----------------------------------------------

// Whether `attribute` of `element` is in the relationships namespace (names
// a relationship id: r:id, r:embed, r:link, ...).
bool isRelationshipReference(const pugi::xml_node& element, const pugi::xml_attribute& attribute);
// The value of the relationship reference `<r>:<local>` ("" when there is
// none).
std::string relationshipAttribute(const pugi::xml_node& element, std::string_view local);
// The prefix bound to the relationships namespace on the root element of the
// element's document; declared as "r" there when missing.
std::string relationshipPrefix(pugi::xml_node element);

// Rewrites every namespace URI of the Strict vocabulary (ISO/IEC 29500
// Strict, http://purl.oclc.org/ooxml/...) to its transitional twin; true when
// anything changed.
bool translateStrictNamespaces(pugi::xml_document& document);
// The transitional twin of a Strict namespace or relationship type URI (the
// text unchanged when it is not Strict).
std::string transitionalUri(std::string_view uri);

// The namespace URIs the engine names, held here only.
namespace ns {
inline constexpr const char* kPresentation = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* kDrawing = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kP14 = "http://schemas.microsoft.com/office/powerpoint/2010/main";
inline constexpr const char* kExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr const char* kVariantTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr const char* kModernComments = "http://schemas.microsoft.com/office/powerpoint/2018/8/main";
}  // namespace ns

}  // namespace deckweld::engine

// The engine's XML vocabulary: lookups by local name against lookups in a
// namespace, on a part that binds the default namespace, a prefixed one and a
// foreign vocabulary using the same local names; attributes by local name and
// relationship references; the depth parsing allows.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/package/Xml.h"

namespace deckweld::engine {
namespace {

// Three <item>s in three namespaces (foreign first, so that a lookup by
// local name alone finds that one), and attributes that look alike.
constexpr const char* kPart =
    "<root tag=\"root\" xmlns=\"urn:default\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:x=\"urn:foreign\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<x:item tag=\"foreign\"/>"
    "<p:item tag=\"presentation\"/>"
    "<item tag=\"default\"/>"
    "<p:other tag=\"other\"/>"
    "<p:pic tag=\"picture\" x:embed=\"rId9\" r:embed=\"rId2\" embed=\"plain\" xmlns:q=\"urn:q\" "
    "q:link=\"q\"/>"
    "</root>";

// A lookup run against the root element of kPart, paired with the tag attribute of the element it
// should find.
struct LookupCase {
  const char* name;
  std::function<pugi::xml_node(const pugi::xml_node& root)> lookup;
  const char* tag;  // of the element found; "" for none
};

class XmlLookupTest : public ::testing::TestWithParam<LookupCase> {};

// Parses kPart afresh for each case and reads tag from whatever node comes back. A null pugixml
// node yields an empty attribute value, which is how the "" cases pass.
TEST_P(XmlLookupTest, FindsTheElementTheNameMeans) {
  pugi::xml_document document;
  parseXml(document, kPart);
  const pugi::xml_node found = GetParam().lookup(rootElement(document));
  EXPECT_STREQ(found.attribute("tag").value(), GetParam().tag);
}

// childNamed matches the local name under any prefix and returns the first in document order, so
// "item" finds the foreign element placed first. childInNamespace resolves each prefix, the
// default one included, to its URI, so the same local name finds three different elements.
// rootElement of the document node is its element; of an element, it is that element itself.
INSTANTIATE_TEST_SUITE_P(
    Lookups, XmlLookupTest,
    ::testing::Values(
        LookupCase{"ByLocalNameAnyPrefix", [](auto& root) { return childNamed(root, "item"); }, "foreign"},
        LookupCase{"ByLocalNamePrefixOmitted", [](auto& root) { return childNamed(root, "other"); }, "other"},
        LookupCase{"InPrefixedNamespace",
                   [](auto& root) { return childInNamespace(root, ns::kPresentation, "item"); },
                   "presentation"},
        LookupCase{"InDefaultNamespace",
                   [](auto& root) { return childInNamespace(root, "urn:default", "item"); }, "default"},
        LookupCase{"InForeignNamespace",
                   [](auto& root) { return childInNamespace(root, "urn:foreign", "item"); }, "foreign"},
        LookupCase{"NamespaceNotBound",
                   [](auto& root) { return childInNamespace(root, "urn:nowhere", "item"); }, ""},
        LookupCase{"LocalNameAbsent", [](auto& root) { return childNamed(root, "missing"); }, ""},
        LookupCase{"NamespaceRightLocalNameAbsent",
                   [](auto& root) { return childInNamespace(root, ns::kPresentation, "missing"); }, ""},
        LookupCase{"NthOfAllNamed", [](auto& root) { return childrenNamed(root, "item").at(2); }, "default"},
        LookupCase{"RootOfADocumentIsItsElement", [](auto& root) { return rootElement(root.parent()); },
                   "root"},
        LookupCase{"RootOfAnElementIsItself",
                   [](auto& root) { return rootElement(childNamed(root, "other")); }, "other"}),
    [](const ::testing::TestParamInfo<LookupCase>& param) { return std::string(param.param.name); });

// childrenNamed gathers every element with the local name in document order, whatever its prefix:
// foreign, then presentation, then default. The trailing space follows each tag, the last one too.
TEST(XmlVocabularyTest, ChildrenNamedKeepsDocumentOrderAcrossPrefixes) {
  pugi::xml_document document;
  parseXml(document, kPart);
  std::string tags;
  for (const pugi::xml_node item : childrenNamed(rootElement(document), "item"))
    tags += std::string(item.attribute("tag").value()) + " ";
  EXPECT_EQ(tags, "foreign presentation default ");
}

// A read on the p:pic element, returned as a string, paired with the text expected from it.
struct AttributeCase {
  const char* name;
  std::function<std::string(const pugi::xml_node& picture)> read;
  const char* expected;
};

class XmlAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

// The element is found by local name "pic". Each read returns a std::string, so an empty name or
// value stands for an attribute not found.
TEST_P(XmlAttributeTest, ReadsTheAttributeTheNameMeans) {
  pugi::xml_document document;
  parseXml(document, kPart);
  EXPECT_EQ(GetParam().read(childNamed(rootElement(document), "pic")), GetParam().expected);
}

// attributeNamed takes the first attribute with the local name, so "embed" gives x:embed's rId9
// before r:embed and the plain embed. xmlns:q is a namespace declaration and never counts as an
// attribute named q. relationshipAttribute accepts only the prefix bound to the relationships
// namespace, so r:embed gives rId2 and q:link gives nothing. namespaceForPrefix finds q declared
// on pic itself and the default prefix on root.
INSTANTIATE_TEST_SUITE_P(
    Attributes, XmlAttributeTest,
    ::testing::Values(
        AttributeCase{"ByLocalNameFirstOfAnyPrefix",
                      [](auto& pic) { return std::string(attributeNamed(pic, "embed").value()); }, "rId9"},
        AttributeCase{"NamespaceDeclarationNeverMatched",
                      [](auto& pic) { return std::string(attributeNamed(pic, "q").name()); }, ""},
        AttributeCase{"AbsentIsEmpty",
                      [](auto& pic) { return std::string(attributeNamed(pic, "missing").name()); }, ""},
        AttributeCase{"RelationshipReferenceOnlyInItsNamespace",
                      [](auto& pic) { return relationshipAttribute(pic, "embed"); }, "rId2"},
        AttributeCase{"PrefixBoundElsewhereIsNoReference",
                      [](auto& pic) { return relationshipAttribute(pic, "link"); }, ""},
        AttributeCase{"LocalNameOfAttribute",
                      [](auto& pic) { return std::string(localName(pic.attribute("r:embed"))); }, "embed"},
        AttributeCase{"LocalNameOfElement", [](auto& pic) { return std::string(localName(pic)); }, "pic"},
        AttributeCase{"NamespaceOfElement", [](auto& pic) { return namespaceOf(pic); }, ns::kPresentation},
        AttributeCase{"NamespaceOfDefaultPrefix", [](auto& pic) { return namespaceForPrefix(pic, ""); },
                      "urn:default"},
        AttributeCase{"NamespaceDeclaredOnTheElementItself",
                      [](auto& pic) { return namespaceForPrefix(pic, "q"); }, "urn:q"}),
    [](const ::testing::TestParamInfo<AttributeCase>& param) { return std::string(param.param.name); });

// relationshipPrefix returns a prefix already bound to the relationships namespace if there is
// one. When "r" is bound to another URI, it picks "rr", declares it on the root element and leaves
// the existing r binding untouched.
TEST(XmlVocabularyTest, RelationshipPrefixIsTheBoundOneOrANewFreeOne) {
  pugi::xml_document bound;
  parseXml(bound, kPart);
  EXPECT_EQ(relationshipPrefix(childNamed(rootElement(bound), "pic")), "r");

  pugi::xml_document unbound;
  parseXml(unbound, "<root xmlns:r=\"urn:taken\"><child/></root>");
  EXPECT_EQ(relationshipPrefix(childNamed(rootElement(unbound), "child")), "rr");
  EXPECT_STREQ(rootElement(unbound).attribute("xmlns:rr").value(), ns::kRelationships);
  EXPECT_STREQ(rootElement(unbound).attribute("xmlns:r").value(), "urn:taken");
}

// Builds depth nested empty a elements; chain(2) is "<a><a></a></a>" and chain(0) is empty.
std::string chain(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Exactly kMaxXmlDepth levels parse, and one level more is refused with a runtime_error carrying
// the message checked below.
TEST(XmlVocabularyTest, ParsingAllowsTheDeepestNestingAndRefusesOneMore) {
  const int deepest = static_cast<int>(kMaxXmlDepth);
  pugi::xml_document allowed;
  EXPECT_NO_THROW(parseXml(allowed, chain(deepest)));
  pugi::xml_document refused;
  // The try block lets the message be checked, not only the exception type. Reaching ADD_FAILURE
  // means parseXml accepted the deeper chain.
  try {
    parseXml(refused, chain(deepest + 1));
    ADD_FAILURE() << "a chain " << deepest + 1 << " deep was parsed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "XML nested too deeply");
  }
}

}  // namespace
}  // namespace deckweld::engine

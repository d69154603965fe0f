// The element walk: document order, what a visit's answer does to the rest of
// the walk, when a node is left, and chains far deeper than any part may be
// walked without recursion.
#include <gtest/gtest.h>

#include <string>

#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {
namespace {

// Elements a..h, with text, a comment and an instruction between them.
constexpr const char* kTree = "<a><b><c/>text<d><!--note--></d></b><e><f/><?pi?><g/></e><h/></a>";

// One walk scenario: the start element, a rule for one node's answer, the element names
// forEachElement visits in order, and the enter/leave trace forEachNode produces.
struct WalkCase {
  const char* name;
  const char* from;    // the element the walk starts at
  const char* answer;  // "name=Skip" or "name=Stop"; "" to walk everything
  const char* visited;
  const char* trace;  // forEachNode: "<" entered, ">" left; "#" text, "!" comment, "?" instruction
};

// Turns a rule such as "b=Skip" into the answer for one node. Only the named node gets
// SkipChildren, or Stop for any word other than Skip. Every other node, and the empty rule, gets
// Continue.
Walk answerFor(const char* rule, pugi::xml_node node) {
  const std::string text = rule;
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || text.substr(0, equals) != node.name()) return Walk::Continue;
  return text.substr(equals + 1) == "Skip" ? Walk::SkipChildren : Walk::Stop;
}

// Non-element nodes are shown as one-character marks, so a trace shows where the text, the comment
// and the instruction fall.
std::string shown(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return "#";
    case pugi::node_comment:
      return "!";
    case pugi::node_pi:
      return "?";
    default:
      return node.name();
  }
}

// find_node searches the whole document depth-first. Names in kTree are unique, so this returns
// the one element with that name.
pugi::xml_node elementNamed(const pugi::xml_document& document, const char* name) {
  return document.find_node([name](pugi::xml_node node) { return std::string(node.name()) == name; });
}

class XmlWalkTest : public ::testing::TestWithParam<WalkCase> {
 protected:
  void SetUp() override {
    // Default parsing drops comments and processing instructions; these flags keep them so
    // forEachNode has them to enter and leave.
    ASSERT_TRUE(document_.load_string(kTree, pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
  }
  pugi::xml_document document_;
};

// forEachElement calls the visitor only for elements, never for text, comment or instruction
// nodes, and honours each answer.
TEST_P(XmlWalkTest, VisitsElementsInDocumentOrderAsTheAnswersSay) {
  std::string visited;
  forEachElement(elementNamed(document_, GetParam().from), [&](pugi::xml_node node) {
    visited += node.name();
    return answerFor(GetParam().answer, node);
  });
  EXPECT_EQ(visited, GetParam().visited);
}

// The leave callback runs only for nodes whose children were walked. SkipChildren, even on a
// childless leaf such as c, means the node is never left, and Stop ends the walk without leaving
// anything already entered.
TEST_P(XmlWalkTest, LeavesEveryNodeWhoseChildrenItWalked) {
  std::string trace;
  forEachNode(
      elementNamed(document_, GetParam().from),
      [&](pugi::xml_node node) {
        trace += "<" + shown(node);
        return answerFor(GetParam().answer, node);
      },
      [&](pugi::xml_node node) { trace += ">" + shown(node); });
  EXPECT_EQ(trace, GetParam().trace);
}

// In the Everything trace, c is entered and left before the text, and d contains the comment.
// Stopping at d records "<d" and nothing after it. Starting at e walks only e's subtree, never its
// sibling h.
INSTANTIATE_TEST_SUITE_P(
    Answers, XmlWalkTest,
    ::testing::Values(WalkCase{"Everything", "a", "", "abcdefgh",
                               "<a<b<c>c<#>#<d<!>!>d>b<e<f>f<?>?<g>g>e<h>h>a"},
                      WalkCase{"SkipChildren", "a", "b=Skip", "abefgh", "<a<b<e<f>f<?>?<g>g>e<h>h>a"},
                      WalkCase{"SkipChildrenOfALeaf", "a", "c=Skip", "abcdefgh",
                               "<a<b<c<#>#<d<!>!>d>b<e<f>f<?>?<g>g>e<h>h>a"},
                      WalkCase{"StopInTheMiddle", "a", "d=Stop", "abcd", "<a<b<c>c<#>#<d"},
                      WalkCase{"StopAtTheRoot", "a", "a=Stop", "a", "<a"},
                      WalkCase{"SkipTheRoot", "a", "a=Skip", "a", "<a"},
                      WalkCase{"SubtreeOnlyNotItsSiblings", "e", "", "efg", "<e<f>f<?>?<g>g>e"},
                      WalkCase{"LastLeafOnly", "h", "", "h", "<h>h"}),
    [](const ::testing::TestParamInfo<WalkCase>& param) { return std::string(param.param.name); });

// Started at the document node, the walk does not visit the document but walks its children. The
// visitor here returns nothing, and that is taken as Continue everywhere, since all eight elements
// are visited.
TEST(XmlWalkElementsTest, DocumentIsWalkedIntoWithoutAVisit) {
  pugi::xml_document document;
  parseXml(document, kTree);
  std::string visited;
  forEachElement(document, [&](pugi::xml_node node) { visited += node.name(); });
  EXPECT_EQ(visited, "abcdefgh");
}

// A null handle makes neither walk call any of its callbacks.
TEST(XmlWalkElementsTest, EmptyHandleVisitsNothing) {
  int visits = 0;
  forEachElement(pugi::xml_node(), [&](pugi::xml_node) { ++visits; });
  forEachNode(
      pugi::xml_node(),
      [&](pugi::xml_node) {
        ++visits;
        return Walk::Continue;
      },
      [&](pugi::xml_node) { ++visits; });
  EXPECT_EQ(visits, 0);
}

// Built in code: parsing refuses anything this deep, but a walk must not
// depend on that.
TEST(XmlWalkElementsTest, TenThousandDeepChainIsWalkedWithoutRecursion) {
  // The chain is built with append_child rather than parsed, so kMaxXmlDepth does not apply:
  // kDepth n elements with "last" at the bottom.
  constexpr int kDepth = 10000;
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("n");
  for (int i = 1; i < kDepth; ++i) node = node.append_child("n");
  node.append_child("last");

  int entered = 0;
  int left = 0;
  forEachNode(
      document.document_element(),
      [&](pugi::xml_node) {
        ++entered;
        return Walk::Continue;
      },
      [&](pugi::xml_node) { ++left; });
  // kDepth n elements plus "last" give 10001 nodes entered, and each is left.
  EXPECT_EQ(entered, kDepth + 1);
  EXPECT_EQ(left, kDepth + 1);

  std::string stoppedAt;
  forEachElement(document.document_element(), [&](pugi::xml_node element) {
    stoppedAt = element.name();
    // The walk continues while an element has a child and stops at the first childless one, which
    // is the innermost "last".
    return element.first_child() ? Walk::Continue : Walk::Stop;
  });
  EXPECT_EQ(stoppedAt, "last");
}

}  // namespace
}  // namespace deckweld::engine

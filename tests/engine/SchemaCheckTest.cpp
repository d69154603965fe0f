// The schema validation the join tests rely on: a sound deck passes, markup
// compatibility is applied before judging, and a fault a join could make (a
// child out of order, an unknown attribute) is reported as new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

// One textual edit of the saved deck: in the package part named `part`, the first occurrence of
// `from` is replaced by `to`; `fault` says whether the edited deck must show a schema error the
// unedited deck lacks.
struct Edit {
  const char* name;
  const char* part;
  const char* from;
  const char* to;
  bool fault;
};

// Parameterised over Edit; temp_ holds the unedited and edited decks each case writes.
class SchemaCheckTest : public ::testing::TestWithParam<Edit> {
 protected:
  TempDir temp_;
};

TEST_P(SchemaCheckTest, ReportsOnlyFaultsTheInputLacks) {
  if (!testsupport::haveSchemas()) GTEST_SKIP() << "no schemas";
  deckbuilder::DeckBuilder deck("Checked");
  deck.addSlide(deckbuilder::SlideSpec().withTable({{{"a", "b"}}}).withNotes("notes"));
  const std::string good = temp_.file("good.pptx");
  deck.save(good);
  // The unedited deck must have no schema errors at all, so that every error found later is one
  // the edit brought in.
  EXPECT_EQ(testsupport::schemaErrors(good), std::vector<std::string>{});

  std::vector<testsupport::PackageEntry> entries = testsupport::readPackage(good);
  bool edited = false;
  for (auto& entry : entries) {
    // Only the entry whose name equals `part` is edited, and only at the first match of `from`; a
    // `from` missing from that part fails the case rather than testing an unedited copy.
    if (entry.name != GetParam().part) continue;
    const auto at = entry.content.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    entry.content.replace(at, std::string(GetParam().from).size(), GetParam().to);
    edited = true;
  }
  // Stays false when no entry has the named part, which fails the case.
  ASSERT_TRUE(edited);
  const std::string changed = temp_.file("changed.pptx");
  testsupport::writeZip(changed, entries);
  // With `good` as the baseline only errors absent from it count, so the result is empty exactly
  // when the edit is not a fault; on failure all errors of the edited deck are printed.
  EXPECT_EQ(testsupport::newSchemaErrors(changed, {good}).empty(), !GetParam().fault)
      << ::testing::PrintToString(testsupport::schemaErrors(changed));
  // A deck measured against itself has nothing new, whatever faults it has.
  EXPECT_TRUE(testsupport::newSchemaErrors(changed, {changed}).empty());
}

// The two non-fault edits check that markup compatibility is applied first: a Choice needing an
// unknown namespace with a valid shape in its Fallback, and an attribute in a namespace declared
// Ignorable.
INSTANTIATE_TEST_SUITE_P(
    Edits, SchemaCheckTest,
    ::testing::Values(
        Edit{"ChildOutOfOrder", "ppt/presentation.xml", "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>",
             "<p:defaultTextStyle/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>", true},
        Edit{"UnknownAttribute", "ppt/slides/slide1.xml", "<p:cSld>", "<p:cSld made=\"here\">", true},
        Edit{"AlternateContentWithFallback", "ppt/slides/slide1.xml", "</p:spTree>",
             "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
             "<mc:Choice xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
             "Requires=\"p14\">"
             "<p14:unknown/></mc:Choice><mc:Fallback><p:sp><p:nvSpPr><p:cNvPr id=\"77\" "
             "name=\"F\"/><p:cNvSpPr/>"
             "<p:nvPr/></p:nvSpPr><p:spPr/></p:sp></mc:Fallback></mc:AlternateContent></p:spTree>",
             false},
        Edit{"IgnorableAttribute", "ppt/slides/slide1.xml", "<p:cSld>",
             "<p:cSld xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
             "xmlns:x1=\"urn:example:later\" mc:Ignorable=\"x1\" x1:extra=\"1\">",
             false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld::engine::testing

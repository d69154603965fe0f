// Appending decks in engine tests the way the join does, and the check every
// such test makes of its output: no structural or schema fault the inputs did
// not already have.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"

namespace deckweld::engine::testing {

// Appends every slide of `source` to `target` as the join does: copy, paste
// at the end, then the source's design and colour scheme.
inline void appendWithSourceFormatting(automation::Presentation& source, automation::Presentation& target) {
  auto slides = source.slides();
  for (int i = 1; i <= slides->count(); ++i) {
    auto slide = slides->item(i);
    slide->copy();
    auto pasted = target.slides()->paste(automation::kPasteAtEnd);
    ASSERT_EQ(pasted->count(), 1);
    pasted->setDesign(slide->design());
    pasted->setColorScheme(slide->colorScheme());
  }
}

// Appends every slide of each of `decks` behind the slides of the deck at
// `targetPath` as the join does: the target is saved as `output` first, then
// for every deck the output is opened again, the deck appended and the output
// saved and closed. Returns `output`.
inline std::string appendDecksAsTheJoin(automation::Application& app, const std::string& targetPath,
                                        const std::vector<std::string>& decks, const std::string& output) {
  {
    auto target = app.presentations()->open(targetPath);
    target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    target->close();
  }
  for (const std::string& deck : decks) {
    auto source = app.presentations()->open(deck);
    auto target = app.presentations()->open(output);
    appendWithSourceFormatting(*source, *target);
    target->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    target->close();
    source->close();
  }
  return output;
}

inline void expectNoNewProblems(const std::string& output, const std::vector<std::string>& inputs) {
  std::vector<std::vector<std::string>> known;
  for (const auto& input : inputs) known.push_back(testsupport::checkPackage(input));
  for (const auto& problem : testsupport::newProblems(testsupport::checkPackage(output), known)) {
    ADD_FAILURE() << output << ": " << problem;
  }
  for (const auto& error : testsupport::newSchemaErrors(output, inputs)) {
    ADD_FAILURE() << output << ": schema: " << error;
  }
}

}  // namespace deckweld::engine::testing

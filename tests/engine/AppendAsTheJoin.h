// Appending decks in engine tests the way the join does, and the check every
// such test makes of its output: no structural or schema fault the inputs did
// not already have.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Failure.h"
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

// Runs one step of the join's procedures: a failure is collected (as the
// join reports it) and the procedure goes on.
template <typename Step>
void reportingStep(std::vector<std::string>& failures, Step step) {
  try {
    step();
  } catch (const Failure& failure) {
    failures.push_back(failure.description());
  }
}

// Makes `output` from `first` as the join's CreateTarget does in a freshly
// started `app`: open, copy every slide, save the active presentation under
// the output's name. Returns the failures it would report.
inline std::vector<std::string> createTargetAsTheJoin(automation::Application& app, const std::string& first,
                                                      const std::string& output) {
  std::vector<std::string> failures;
  reportingStep(failures, [&] { app.presentations()->open(first); });
  reportingStep(failures, [&] { app.activePresentation()->slides()->range()->copy(); });
  reportingStep(failures,
                [&] { app.activePresentation()->saveAs(output, automation::ppSaveAsOpenXMLPresentation); });
  return failures;
}

// Appends `source` to `output` as the join's AppendTarget does in a freshly
// started `app`: every slide copied, pasted and given its design and colour
// scheme, a failed step reported and the next one taken, the output saved
// over itself when the copy ran. Returns the failures it would report.
inline std::vector<std::string> appendTargetAsTheJoin(automation::Application& app, const std::string& source,
                                                      const std::string& output) {
  std::vector<std::string> failures;
  std::shared_ptr<automation::Presentation> from;
  std::shared_ptr<automation::Presentation> to;
  reportingStep(failures, [&] { from = app.presentations()->open(source); });
  reportingStep(failures, [&] { to = app.presentations()->open(output); });
  if (!from || !to) return failures;
  const int count = from->slides()->count();
  for (int i = 1; i <= count; ++i) {
    auto slide = from->slides()->item(i);
    std::shared_ptr<automation::SlideRange> pasted;
    reportingStep(failures, [&] { slide->copy(); });
    reportingStep(failures, [&] { pasted = to->slides()->paste(automation::kPasteAtEnd); });
    if (!pasted) continue;
    reportingStep(failures, [&] { pasted->setDesign(slide->design()); });
    reportingStep(failures, [&] { pasted->setColorScheme(slide->colorScheme()); });
    reportingStep(failures, [&] { slide->followMasterBackground(); });
  }
  reportingStep(failures, [&] { to->saveAs(output, automation::ppSaveAsOpenXMLPresentation); });
  return failures;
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

// What the engine tests share: a private temporary folder, an engine instance
// registered in a registry of its own, and the corpus location.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Server.h"
#include "platform/AutomationRegistry.h"
#include "tests/support/TempFolder.h"

namespace deckweld::engine::testing {

using TempDir = testsupport::TempFolder;

// The corpus of real decks: DECKWELD_CORPUS_DIR from the environment when set
// (an empty folder there shows what runs without the corpus), else the folder
// beside the repository.
inline std::filesystem::path corpusDir() {
  const char* fromEnvironment = std::getenv("DECKWELD_CORPUS_DIR");
  return std::filesystem::path(fromEnvironment && *fromEnvironment ? fromEnvironment : DECKWELD_CORPUS_DIR);
}
inline bool haveCorpus() { return std::filesystem::is_directory(corpusDir() / "pptx"); }

#define DECKWELD_REQUIRE_CORPUS()                                                           \
  do {                                                                                      \
    if (!::deckweld::engine::testing::haveCorpus())                                         \
      GTEST_SKIP() << "no corpus at " << ::deckweld::engine::testing::corpusDir().string(); \
  } while (0)

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = registerPresentationEngine(registry_);
    app_ = registry_.createObject(automation::kApplicationClass);
  }
  void TearDown() override {
    if (app_) app_->quit();
  }
  std::shared_ptr<automation::Presentation> open(const std::string& path) {
    return app_->presentations()->open(path);
  }

  ProcessAutomationRegistry registry_;
  std::shared_ptr<PresentationServer> server_;
  std::shared_ptr<automation::Application> app_;
  TempDir temp_;
};

}  // namespace deckweld::engine::testing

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

inline std::filesystem::path corpusDir() { return std::filesystem::path(DECKWELD_CORPUS_DIR); }

#define DECKWELD_REQUIRE_CORPUS()                                                          \
  do {                                                                                     \
    if (!std::filesystem::is_directory(::deckweld::engine::testing::corpusDir() / "pptx")) \
      GTEST_SKIP() << "no corpus at " << DECKWELD_CORPUS_DIR;                              \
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

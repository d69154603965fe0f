// libFuzzer target: two packages from one input, every slide of the first
// pasted into the second with its design and colour scheme, as the join does
// (copy, paste, Design, ColorScheme), and the result saved. Whatever the
// bytes, each step gives its result or an automation error; never a crash, a
// hang, a leak or a sanitizer report.
//
// Input: a 4-byte little-endian length n, then n bytes of the first package,
// then the second package (the rest).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Server.h"
#include "platform/Automation.h"
#include "platform/AutomationRegistry.h"
#include "platform/Failure.h"

namespace {

std::string scratch(const char* what) {
  return "/tmp/deckweld-paste-fuzz-" + std::to_string(getpid()) + "-" + what;
}

bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Pastes at most this many slides of one input: enough to reach every path.
constexpr int kMaxSlides = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace deckweld;
  if (size < 4) return 0;
  std::size_t first = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8 |
                      static_cast<std::size_t>(data[2]) << 16 | static_cast<std::size_t>(data[3]) << 24;
  if (first > size - 4) first = size - 4;
  const std::string sourcePath = scratch("source.pptx");
  const std::string targetPath = scratch("target.pptx");
  const std::string outputPath = scratch("joined.pptx");
  if (!writeFile(sourcePath, data + 4, first) || !writeFile(targetPath, data + 4 + first, size - 4 - first)) {
    return 0;
  }

  static ProcessAutomationRegistry registry;
  static const auto server = engine::registerPresentationEngine(registry);
  std::shared_ptr<automation::Application> app;
  try {
    app = registry.createObject(automation::kApplicationClass);
    auto source = app->presentations()->open(sourcePath);
    auto target = app->presentations()->open(targetPath);
    auto slides = source->slides();
    const int count = slides->count();
    for (int i = 1; i <= count && i <= kMaxSlides; ++i) {
      try {
        auto slide = slides->item(i);
        slide->copy();
        auto pasted = target->slides()->paste(automation::kPasteAtEnd);
        pasted->setDesign(slide->design());
        pasted->setColorScheme(slide->colorScheme());
      } catch (const Failure&) {
        // One slide refused: the join reports it and goes on with the next.
      }
    }
    target->saveAs(outputPath, automation::ppSaveAsOpenXMLPresentation);
  } catch (const Failure&) {
    // Refused with an automation error: what the engine must do.
  }
  if (app) app->quit();
  std::remove(outputPath.c_str());
  return 0;
}

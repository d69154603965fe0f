// libFuzzer target: any bytes handed to the engine as a presentation file must
// give a presentation or an automation error, never a crash, a hang or a
// sanitizer report. What opens is walked (design chains) and saved, so the
// writer sees the same hostile parts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/model/PresentationDocument.h"
#include "engine/package/FileFormat.h"
#include "platform/Failure.h"

namespace {

std::string scratch(const char* what) {
  return "/tmp/deckweld-fuzz-" + std::to_string(getpid()) + "-" + what;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace deckweld;
  const std::string input = scratch("input.pptx");
  const std::string output = scratch("output.pptx");
  if (FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    return 0;
  }
  try {
    if (engine::detectFileFormat(input) == engine::FileFormat::OpenXml) {
      auto document = engine::PresentationDocument::open(input);
      for (const auto& slide : document->slides()) {
        try {
          engine::Part& layout = document->layoutOf(document->package().part(slide.part));
          document->themeOf(document->masterOf(layout));
        } catch (const Failure&) {
          // A broken chain of one slide is refused for that slide alone.
        }
      }
      document->save(output, true);
    }
  } catch (const Failure&) {
    // Refused with an automation error: what the engine must do.
  }
  std::remove(output.c_str());
  return 0;
}

// libFuzzer target: any bytes the file list's tooltip looks into must give a
// look (facts, or the reason there are none), never a crash, a hang or a
// sanitizer report; a picture it hands on is never over the size the window
// decodes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/preview/PresentationFactsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = "/tmp/deckweld-fuzz-" + std::to_string(getpid()) + "-look";
  if (FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    return 0;
  }
  const deckweld::PresentationFacts facts = deckweld::engine::PresentationFactsReader().read(input);
  if (facts.thumbnail.size() > deckweld::kMaxThumbnailBytes) std::abort();
  if (facts.kind == deckweld::PresentationFacts::Kind::Unreadable && facts.errorNumber == 0) std::abort();
  std::remove(input.c_str());
  return 0;
}

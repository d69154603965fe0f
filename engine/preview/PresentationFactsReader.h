// The engine's look at a presentation file (platform/PresentationPreview.h):
// the format told by content as a join tells it, then the few entries of a
// zip package that hold the facts. Nothing is converted and LibreOffice is
// never started: of a 97-2003 file only its kind, size and the slide count
// its summary properties state are told.
#pragma once

#include "engine/package/Package.h"
#include "platform/PresentationPreview.h"

namespace deckweld::engine {

class PresentationFactsReader : public PresentationPreview {
 public:
  explicit PresentationFactsReader(const PackageLimits& limits = {}) : limits_(limits) {}
  PresentationFacts read(const std::string& path) const override;

 private:
  PackageLimits limits_;
};

}  // namespace deckweld::engine

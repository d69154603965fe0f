// The engine's slide clipboard: what the last Copy put there, for Paste.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace deckweld::engine {

class PresentationDocument;

// A copied slide: the document it came from (kept alive by the clipboard, so
// that the copy stays valid after its presentation is closed) and its part.
struct CopiedSlide {
  std::shared_ptr<PresentationDocument> document;
  std::string slidePart;
};

class SlideClipboard {
 public:
  void put(std::vector<CopiedSlide> slides) { slides_ = std::move(slides); }
  const std::vector<CopiedSlide>& slides() const { return slides_; }
  bool empty() const { return slides_.empty(); }
  void clear() { slides_.clear(); }

 private:
  std::vector<CopiedSlide> slides_;
};

}  // namespace deckweld::engine

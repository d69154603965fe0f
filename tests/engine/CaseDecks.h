// The decks a table of engine cases runs on: made in code by the deck builder
// (always there), or real decks of the corpus (a case skips without it).
#pragma once

#include <functional>
#include <string>

#include "tests/engine/EngineTestSupport.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {

struct CaseDeck {
  std::function<deckbuilder::DeckBuilder()> build;
  const char* corpusName = nullptr;

  bool fromCorpus() const { return corpusName != nullptr; }
  // The deck as a file to read: a corpus deck where it is (never written), a
  // built one saved in `folder` under a name starting with `prefix`.
  std::string path(const TempDir& folder, const std::string& prefix) const {
    if (fromCorpus()) return (corpusDir() / "pptx" / corpusName).string();
    const deckbuilder::DeckBuilder deck = build();
    const std::string file = folder.file(prefix + deck.deckName() + ".pptx");
    deck.save(file);
    return file;
  }
};

inline CaseDeck builtDeck(std::function<deckbuilder::DeckBuilder()> build) {
  return {std::move(build), nullptr};
}
inline CaseDeck corpusDeck(const char* name) { return {{}, name}; }

// Test names from free text: letters and digits kept, everything else "_".
inline std::string caseName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace deckweld::engine::testing

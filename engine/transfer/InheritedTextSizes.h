// Text whose size is stated nowhere in its slide, layout or master falls
// back on the presentation's text defaults (p:defaultTextStyle), and failing
// those is 18 pt; text in shapes that are no placeholders and in table cells
// goes to those defaults straight from its own list style. A slide fitted
// to another page is scaled with its layout and master, but the defaults it
// would then fall back on are the target's, unscaled. So before a fitted
// part is scaled, the sizes its text took from its own presentation's
// defaults are written into the part, where the scaling reaches them.
#pragma once

#include <array>
#include <cstdint>
#include <pugixml.hpp>

#include "engine/transfer/SlideScaling.h"

namespace deckweld::engine {

class PresentationDocument;

class InheritedTextSizes {
 public:
  // The sizes text of `source` falls back on, level by level.
  static InheritedTextSizes of(const PresentationDocument& source);

  // Writes them into `root` (a slide, layout or master of that source)
  // wherever its text would reach past the part's design chain: a master's
  // text styles get every level sized; text bodies of shapes that are no
  // placeholders, and of table cells, get the levels their paragraphs use.
  // What the part states itself is kept.
  void writeInto(pugi::xml_node root, ScaledPartKind kind) const;

  // The size of a level (1 to 9), in hundredths of a point.
  std::int64_t level(int number) const { return levels_.at(static_cast<std::size_t>(number - 1)); }

 private:
  std::array<std::int64_t, 9> levels_{};
};

}  // namespace deckweld::engine

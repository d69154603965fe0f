// The DrawingML values measured in EMU or points, wherever they stand: in a
// slide, a chart or the stored drawing of a diagram. Fitting any of those to
// another page scales them by the page's factor; values relative to their own
// box (percentages of a size, angles, alphas, crops) are left as they are.
#pragma once

#include <cstdint>
#include <pugixml.hpp>

namespace deckweld::engine {

class SlideScale;

// The range a scaled value is held to: that of its simple type.
struct Limits {
  std::int64_t low;
  std::int64_t high;
};

inline constexpr Limits kFontSize{100, 400000};
inline constexpr Limits kCoordinate{-27273042329600LL, 27273042316900LL};
inline constexpr Limits kPositive{0, 27273042316900LL};

// Scales the integer attribute `name` of `node`, if it has one of that form.
void scaleAttribute(const SlideScale& scale, pugi::xml_node node, const char* name, Limits limits);

// Scales what `node` itself measures, when it is one of the elements that
// carry measured values in every DrawingML part: run and paragraph
// properties, spacing, tab stops, lines, effects, tiled fills and chart
// markers. Other elements are left as they are.
void scaleMeasures(const SlideScale& scale, pugi::xml_node node);

}  // namespace deckweld::engine

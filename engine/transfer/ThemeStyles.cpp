/*
 * Scales, in place, every element under the theme format scheme's line and effect style lists,
 * reached through themeElements and fmtScheme.
 */
#include "engine/transfer/ThemeStyles.h"

#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/ScaledMeasures.h"

namespace deckweld::engine {

void fitThemeStyles(pugi::xml_node themeRoot, const SlideScale& scale) {
  const pugi::xml_node formats =
      childInNamespace(childInNamespace(themeRoot, ns::kDrawing, "themeElements"), ns::kDrawing, "fmtScheme");
  for (const char* list : {"lnStyleLst", "effectStyleLst"}) {
    forEachElement(childInNamespace(formats, ns::kDrawing, list),
                   [&](pugi::xml_node node) { scaleMeasures(scale, node); });
  }
}

}  // namespace deckweld::engine

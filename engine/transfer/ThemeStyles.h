// The theme's line and effect styles: shapes that take their outline or
// shadow from the theme (a:lnRef, a:effectRef in p:style) are drawn with the
// widths and distances stored there, so a theme copied with a fitted design
// is fitted with it (one copy per scale, as the master it belongs to).
#pragma once

#include <pugixml.hpp>

namespace deckweld::engine {

class SlideScale;

// Scales the line widths of a:lnStyleLst and the effect sizes of
// a:effectStyleLst of the theme `themeRoot` in place. Fill and background
// styles are left: they are drawn relative to the shape's box.
void fitThemeStyles(pugi::xml_node themeRoot, const SlideScale& scale);

}  // namespace deckweld::engine
